// Throughput of the binary streams (Parts 2.160, 2.161) beside the raw calls they stand on, in one run:
//  - 100 MB of mixed records (doubles, ints, a string) written and read value by value through
//    Toolbox::CFile and Toolbox::CMemoryFile, beside std::fwrite/std::fread (per value, the same bytes)
//    and std::memcpy into a plain buffer;
//  - the same bytes as arrays (one call per array);
//  - 100 MB compressed and restored through Toolbox::CCompressedBuffer (level 1, as the project database
//    does) beside zlib's compress2/uncompress called alone.
// Every benchmark reports bytes/s through SetBytesProcessed. Run: build/bench/StreamBench

#include "toolbox/CCompressedBuffer.h"
#include "toolbox/CFile.h"
#include "toolbox/CMemoryFile.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

// One record: 8 doubles, 4 ints and a 12-character string (4-byte length + characters): 96 bytes.
constexpr int kDoubles = 8;
// Together with the literal 8, 4 and 12 in the size below, this assumes an 8-byte double and a
// 4-byte int, the same widths the raw writers pass to fwrite and memcpy.
constexpr int kInts = 4;
// Must equal what the writers emit for one record. Buffers are sized from it and filled without a
// further check, so a new field, or a name that is not 12 characters long, has to be reflected
// here.
constexpr std::size_t kRecordBytes = kDoubles * 8 + kInts * 4 + 4 + 12;
constexpr std::size_t kTotalBytes = 100u * 1000u * 1000u;
// Integer division drops the partial record: 100,000,000 / 96 gives 1,041,666 records.
constexpr std::size_t kRecords = kTotalBytes / kRecordBytes;
// The exact number of bytes moved per round, 1,041,666 * 96 = 99,999,936, slightly under 100 MB.
// Rates are computed from this value and not from kTotalBytes. It also fits the unsigned that Grow
// is given.
constexpr std::size_t kStreamBytes = kRecords * kRecordBytes;

// The in-memory form only. The struct cannot be copied to a stream as one block, because the
// string object is not its characters, so the writers emit the fields one at a time in this order.
struct Record
{
    double doubles[kDoubles];
    int ints[kInts];
    std::string name;
};

// A few hundred distinct records, repeated: values look like mesh coordinates and indices.
const std::vector<Record>& Records()
{
    // Built once on the first call and shared afterwards. The per-value write benchmarks therefore
    // spend their time on writing and not on generating values.
    static const std::vector<Record> records = []
    {
        std::vector<Record> list(256);
        for (std::size_t r = 0; r < list.size(); ++r)
        {
            // The remainder lies in 0..996, so the values run from -0.5 to 0.496. For r = 1 and i
            // = 2 it is 37 + 22 = 59, which gives 0.059 - 0.5 = -0.441.
            for (int i = 0; i < kDoubles; ++i)
                list[r].doubles[i] = 0.001 * static_cast<double>((r * 37 + i * 11) % 997) - 0.5;
            // Neighbouring records differ by 3 but hold 4 ints, so the last int of one record
            // equals the first of the next: record 0 holds 0..3 and record 1 holds 3..6.
            for (int i = 0; i < kInts; ++i)
                list[r].ints[i] = static_cast<int>(r * 3 + i);
            char name[16];
            // Eight letters and four padded digits make exactly the 12 characters counted in
            // kRecordBytes; with the terminator they take 13 of the 16 bytes. The remainder keeps
            // the number at four digits should the list grow past 10,000 records.
            std::snprintf(name, sizeof name, "specimen%04zu", r % 10000);
            list[r].name = name;
        }
        return list;
    }();
    return records;
}

// Gives a path inside one folder per process. The first call creates the folder; later calls only
// join the name. The process id keeps two simultaneous runs from writing to each other's files.
std::string TempPath(const char* name)
{
    static const std::filesystem::path folder = []
    {
        auto path =
            std::filesystem::temp_directory_path() / ("tessorel-streambench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return (folder / name).string();
}

void RemoveTempFolder()
{
    std::error_code ignored;
    // The name "x" only serves to get back to the folder through its parent, and no such file is
    // created. The error_code overload reports a failed removal through its argument instead of
    // throwing, so cleanup cannot end the program with an exception.
    std::filesystem::remove_all(std::filesystem::path(TempPath("x")).parent_path(), ignored);
}

// ---- value by value ----

void WriteRecords(Toolbox::CGenericFile& file)
{
    // Fetched once before the loop, so the check on the function's static variable is not repeated
    // for each record.
    const auto& records = Records();
    for (std::size_t r = 0; r < kRecords; ++r)
    {
        // Cycles through the 256 prepared records, so record 256 of the stream equals record 0.
        // The source data stays small while the stream reaches its full size.
        const Record& record = records[r % records.size()];
        for (int i = 0; i < kDoubles; ++i)
            file.WriteDouble(&record.doubles[i]);
        for (int i = 0; i < kInts; ++i)
            file.WriteInt(&record.ints[i]);
        file.WriteString(record.name);
    }
}

// Reads the fields in exactly the order WriteRecords emits them, since nothing in the stream marks
// where a field starts. Returns false if any single read failed.
bool ReadRecords(Toolbox::CGenericFile& file)
{
    double d;
    int n;
    std::string name;
    bool ok = true;
    for (std::size_t r = 0; r < kRecords; ++r)
    {
        // The &= operator does not short-circuit, so every read is carried out even after a
        // failure and the amount of work does not depend on the result.
        for (int i = 0; i < kDoubles; ++i)
            ok &= file.ReadDouble(&d);
        for (int i = 0; i < kInts; ++i)
            ok &= file.ReadInt(&n);
        ok &= file.ReadString(name);
    }
    // Marks the last values as used, so the compiler cannot treat the reads into them as having no
    // effect.
    benchmark::DoNotOptimize(d);
    benchmark::DoNotOptimize(n);
    return ok;
}

// The same calls on a CMemoryFile, with the static type known (the fast path of mesh readers).
void WriteRecordsMemory(Toolbox::CMemoryFile& file)
{
    // The loop repeats the one in WriteRecords on purpose: only the parameter type differs, and
    // that difference is what the ThroughBase benchmarks measure. Keep both bodies the same, or
    // the two figures no longer compare.
    const auto& records = Records();
    for (std::size_t r = 0; r < kRecords; ++r)
    {
        const Record& record = records[r % records.size()];
        for (int i = 0; i < kDoubles; ++i)
            file.WriteDouble(&record.doubles[i]);
        for (int i = 0; i < kInts; ++i)
            file.WriteInt(&record.ints[i]);
        file.WriteString(record.name);
    }
}

// Counterpart of ReadRecords for a known CMemoryFile. The two bodies must stay alike for the
// comparison with the ThroughBase variant to hold.
bool ReadRecordsMemory(Toolbox::CMemoryFile& file)
{
    double d;
    int n;
    std::string name;
    bool ok = true;
    for (std::size_t r = 0; r < kRecords; ++r)
    {
        for (int i = 0; i < kDoubles; ++i)
            ok &= file.ReadDouble(&d);
        for (int i = 0; i < kInts; ++i)
            ok &= file.ReadInt(&n);
        ok &= file.ReadString(name);
    }
    benchmark::DoNotOptimize(d);
    benchmark::DoNotOptimize(n);
    return ok;
}

// Produces the layout the stream classes are expected to read: numbers in the machine's own byte
// order, then a 4-byte length and the characters without a terminator. RecordFile relies on this,
// as CFile reads the file written here.
void RawWriteRecords(std::FILE* file)
{
    const auto& records = Records();
    for (std::size_t r = 0; r < kRecords; ++r)
    {
        const Record& record = records[r % records.size()];
        for (int i = 0; i < kDoubles; ++i)
            std::fwrite(&record.doubles[i], 8, 1, file);
        for (int i = 0; i < kInts; ++i)
            std::fwrite(&record.ints[i], 4, 1, file);
        // Narrowed to exactly 4 bytes, because size_t is 8 bytes wide on 64-bit systems and would
        // change the record size.
        const std::uint32_t length = static_cast<std::uint32_t>(record.name.size());
        std::fwrite(&length, 4, 1, file);
        std::fwrite(record.name.data(), length, 1, file);
    }
}

bool RawReadRecords(std::FILE* file)
{
    double d;
    int n;
    std::string name;
    bool ok = true;
    for (std::size_t r = 0; r < kRecords; ++r)
    {
        for (int i = 0; i < kDoubles; ++i)
            ok &= std::fread(&d, 8, 1, file) == 1;
        for (int i = 0; i < kInts; ++i)
            ok &= std::fread(&n, 4, 1, file) == 1;
        std::uint32_t length = 0;
        ok &= std::fread(&length, 4, 1, file) == 1;
        char buffer[64];
        ok &= length < sizeof buffer && std::fread(buffer, length, 1, file) == 1;
        name.assign(buffer, length);
    }
    benchmark::DoNotOptimize(d);
    benchmark::DoNotOptimize(n);
    return ok;
}

// The input file shared by the per-value read benchmarks, both raw and CFile. It is written on the
// first call, so the read benchmarks do not depend on a write benchmark having run before them.
const std::string& RecordFile()
{
    static const std::string path = []
    {
        const std::string p = TempPath("records.bin");
        std::FILE* file = std::fopen(p.c_str(), "wb");
        RawWriteRecords(file);
        std::fclose(file);
        return p;
    }();
    return path;
}

void BM_Raw_fwrite_PerValue(benchmark::State& state)
{
    const std::string path = TempPath("raw_write.bin");
    for (auto _ : state)
    {
        // Opening with "wb" truncates the file, so each round writes the full stream from the
        // start and the file does not grow from round to round.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        RawWriteRecords(file);
        // Closing belongs to the timed work: fwrite may leave data in the stdio buffer, and fclose
        // flushes it to the system.
        std::fclose(file);
    }
    // The library divides this total by the elapsed time, so it has to cover all rounds: 10 rounds
    // count as 999,999,360 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kStreamBytes));
}

void BM_CFile_Write_PerValue(benchmark::State& state)
{
    const std::string path = TempPath("cfile_write.bin");
    for (auto _ : state)
    {
        Toolbox::CFile file;
        file.Open(path, Toolbox::CGenericFile::kAccessWrite);
        WriteRecords(file);
        // Closed explicitly inside the loop, to match the fclose in the raw benchmark.
        file.Close();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kStreamBytes));
}

void BM_CFile_Write_PerValue_Swapped(benchmark::State& state)
{
    const std::string path = TempPath("cfile_write_swapped.bin");
    for (auto _ : state)
    {
        Toolbox::CFile file;
        file.Open(path, Toolbox::CGenericFile::kAccessWrite);
        // Selects the byte order opposite to the machine's, whichever that is, so the numbers need
        // swapping on any host. Apart from this line and the file name, the benchmark equals
        // BM_CFile_Write_PerValue, so the difference in rate is the cost of swapping.
        file.SetLittleEndian(!Toolbox::IsLittleEndianMachine());
        WriteRecords(file);
        file.Close();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kStreamBytes));
}

void BM_Raw_fread_PerValue(benchmark::State& state)
{
    // The first call may write the whole file. Doing that before the loop keeps it out of the
    // measured time.
    const std::string& path = RecordFile();
    for (auto _ : state)
    {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!RawReadRecords(file))
            state.SkipWithError("raw read failed");
        std::fclose(file);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kStreamBytes));
}

void BM_CFile_Read_PerValue(benchmark::State& state)
{
    const std::string& path = RecordFile();
    for (auto _ : state)
    {
        Toolbox::CFile file;
        file.Open(path, Toolbox::CGenericFile::kAccessRead);
        if (!ReadRecords(file))
            state.SkipWithError("CFile read failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kStreamBytes));
}

void BM_CFile_Read_PerValue_Swapped(benchmark::State& state)
{
    const std::string& path = RecordFile();
    for (auto _ : state)
    {
        Toolbox::CFile file;
        file.Open(path, Toolbox::CGenericFile::kAccessRead);
        // The file is in the machine's own order, so reading it as the opposite order forces a
        // swap on every number. The resulting values are meaningless, and only the speed matters
        // here.
        file.SetLittleEndian(!Toolbox::IsLittleEndianMachine());
        // The string lengths come out swapped (and too long), so only the numbers are read here.
        double d;
        int n;
        unsigned length;
        char name[12];
        for (std::size_t r = 0; r < kRecords; ++r)
        {
            for (int i = 0; i < kDoubles; ++i)
                file.ReadDouble(&d);
            for (int i = 0; i < kInts; ++i)
                file.ReadInt(&n);
            // The string is taken as a 4-byte number and a fixed 12 characters, which keeps the
            // position on 96-byte record boundaries whatever the length reads as. Swapped, the
            // length 12 (0x0000000C) becomes 0x0C000000, or 201,326,592.
            file.ReadUInt(&length);
            file.ReadCharArray(name, 12);
        }
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kStreamBytes));
}

// Plain memory: memcpy per value into a buffer allocated once (what CMemoryFile does after one Grow).
void BM_Raw_memcpy_PerValue_Write(benchmark::State& state)
{
    std::vector<unsigned char> buffer;
    for (auto _ : state)
    {
        // Assigning an empty vector releases the old storage, so every round pays for a new
        // allocation. With clear() the capacity would stay, and later rounds would be cheaper than
        // the first.
        buffer = std::vector<unsigned char>();
        // Also fills the buffer with zeros, and that pass over the memory is part of the measured
        // time. The size is exact: after the last record, out stands just past the end.
        buffer.resize(kStreamBytes);
        unsigned char* out = buffer.data();
        const auto& records = Records();
        for (std::size_t r = 0; r < kRecords; ++r)
        {
            const Record& record = records[r % records.size()];
            // The output pointer advances in the loop header together with the index, so each
            // value lands directly behind the previous one with no padding.
            for (int i = 0; i < kDoubles; ++i, out += 8)
                std::memcpy(out, &record.doubles[i], 8);
            for (int i = 0; i < kInts; ++i, out += 4)
                std::memcpy(out, &record.ints[i], 4);
            const std::uint32_t length = static_cast<std::uint32_t>(record.name.size());
            std::memcpy(out, &length, 4);
            std::memcpy(out + 4, record.name.data(), length);
            out += 4 + length;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kStreamBytes));
}

// Plain memory with growth: a std::vector that doubles, appended value by value.
void BM_Raw_vector_PerValue_Write_Growing(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Declared inside the loop, so each round starts with no capacity and goes through all the
        // reallocations again.
        std::vector<unsigned char> buffer;
        auto append = [&buffer](const void* data, std::size_t n)
        {
            const auto* bytes = static_cast<const unsigned char*>(data);
            // Whenever the capacity is used up, insert moves to a larger block and copies
            // everything written so far. That copying is the cost this benchmark adds to the
            // memcpy one.
            buffer.insert(buffer.end(), bytes, bytes + n);
        };
        const auto& records = Records();
        for (std::size_t r = 0; r < kRecords; ++r)
        {
            const Record& record = records[r % records.size()];
            for (int i = 0; i < kDoubles; ++i)
                append(&record.doubles[i], 8);
            for (int i = 0; i < kInts; ++i)
                append(&record.ints[i], 4);
            const std::uint32_t length = static_cast<std::uint32_t>(record.name.size());
            append(&length, 4);
            append(record.name.data(), length);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kStreamBytes));
}

void BM_MemoryFile_Write_PerValue(benchmark::State& state)
{
    for (auto _ : state)
    {
        Toolbox::CMemoryFile file;
        // Asks for the full size up front, so that growth in small steps stays out of this figure.
        // The Growing variant leaves out this call and is otherwise the same.
        file.Grow(static_cast<unsigned>(kStreamBytes));
        WriteRecordsMemory(file);
        benchmark::DoNotOptimize(file.GetBuffer());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kStreamBytes));
}

void BM_MemoryFile_Write_PerValue_Growing(benchmark::State& state)
{
    for (auto _ : state)
    {
        Toolbox::CMemoryFile file;
        WriteRecordsMemory(file);
        benchmark::DoNotOptimize(file.GetBuffer());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kStreamBytes));
}

void BM_MemoryFile_Write_PerValue_ThroughBase(benchmark::State& state)
{
    for (auto _ : state)
    {
        Toolbox::CMemoryFile file;
        file.Grow(static_cast<unsigned>(kStreamBytes));
        // WriteRecords takes a CGenericFile reference, so the same object is used through its base
        // type. Compare with BM_MemoryFile_Write_PerValue, which differs only in this call.
        WriteRecords(file);
        benchmark::DoNotOptimize(file.GetBuffer());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kStreamBytes));
}

// The whole stream in memory, built once and used as input by the memory read and compression
// benchmarks. They all share this one vector through a non-const reference, so changing its bytes
// in one benchmark would alter the input of those that follow.
std::vector<unsigned char>& RecordBytes()
{
    static std::vector<unsigned char> bytes = []
    {
        Toolbox::CMemoryFile file;
        file.Grow(static_cast<unsigned>(kStreamBytes));
        WriteRecordsMemory(file);
        // Copies exactly kStreamBytes out of the file's buffer before the file is destroyed. This
        // holds only while the writer emits kRecordBytes for each record.
        return std::vector<unsigned char>(file.GetBuffer(), file.GetBuffer() + kStreamBytes);
    }();
    return bytes;
}

void BM_Raw_memcpy_PerValue_Read(benchmark::State& state)
{
    const auto& bytes = RecordBytes();
    for (auto _ : state)
    {
        const unsigned char* in = bytes.data();
        const unsigned char* end = in + bytes.size();
        double d;
        int n;
        std::string name;
        bool ok = true;
        for (std::size_t r = 0; r < kRecords; ++r)
        {
            for (int i = 0; i < kDoubles; ++i, in += 8)
            {
                // The comparison stands in for the range check a stream reader makes per value.
                // Its result does not stop the copy; the loop stays in range because it runs for
                // kRecords records.
                ok &= in + 8 <= end;
                std::memcpy(&d, in, 8);
            }
            for (int i = 0; i < kInts; ++i, in += 4)
            {
                ok &= in + 4 <= end;
                std::memcpy(&n, in, 4);
            }
            std::uint32_t length;
            std::memcpy(&length, in, 4);
            name.assign(reinterpret_cast<const char*>(in + 4), length);
            in += 4 + length;
        }
        benchmark::DoNotOptimize(d);
        benchmark::DoNotOptimize(n);
        // Without this the flag would be unused and the compiler could drop the range comparisons,
        // making the raw loop look faster.
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kStreamBytes));
}

void BM_MemoryFile_Read_PerValue(benchmark::State& state)
{
    Toolbox::CMemoryFile file;
    // Loading the bytes happens once, outside the timed loop, so only reading is measured.
    file.Assign(RecordBytes().data(), RecordBytes().size());
    for (auto _ : state)
    {
        // The previous round leaves the position at the end of the data, and without going back to
        // the start the next round would have nothing left to read.
        file.Seek(0, Toolbox::CGenericFile::kSeekSet);
        if (!ReadRecordsMemory(file))
            state.SkipWithError("CMemoryFile read failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kStreamBytes));
}

void BM_MemoryFile_Read_PerValue_ThroughBase(benchmark::State& state)
{
    Toolbox::CMemoryFile file;
    file.Assign(RecordBytes().data(), RecordBytes().size());
    for (auto _ : state)
    {
        file.Seek(0, Toolbox::CGenericFile::kSeekSet);
        if (!ReadRecords(file))
            state.SkipWithError("CMemoryFile read failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kStreamBytes));
}

// ---- arrays: one call per array of 64 KiB ----

constexpr std::size_t kArrayDoubles = 8192;
// 100,000,000 / 65,536 gives 1,525 whole arrays, again dropping the remainder.
constexpr std::size_t kArrays = kTotalBytes / (kArrayDoubles * 8);
// 1,525 * 65,536 = 99,942,400 bytes, a little less than kStreamBytes, so the array benchmarks
// report their rates from their own total.
constexpr std::size_t kArrayBytes = kArrays * kArrayDoubles * 8;

// One array, built once and written kArrays times over. The values run from 0 to 2047.75 in steps
// of 0.25, all of them exact in a double.
const std::vector<double>& ArrayData()
{
    static const std::vector<double> data = []
    {
        std::vector<double> values(kArrayDoubles);
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = static_cast<double>(i) * 0.25;
        return values;
    }();
    return data;
}

void BM_Raw_fwrite_Arrays(benchmark::State& state)
{
    // This file is also the input of both array read benchmarks, so its name and contents must
    // stay in step with them.
    const std::string path = TempPath("raw_arrays.bin");
    const auto& data = ArrayData();
    for (auto _ : state)
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        for (std::size_t a = 0; a < kArrays; ++a)
            std::fwrite(data.data(), 8, data.size(), file);
        std::fclose(file);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kArrayBytes));
}

void BM_CFile_Write_Arrays(benchmark::State& state)
{
    const std::string path = TempPath("cfile_arrays.bin");
    const auto& data = ArrayData();
    for (auto _ : state)
    {
        Toolbox::CFile file;
        file.Open(path, Toolbox::CGenericFile::kAccessWrite);
        for (std::size_t a = 0; a < kArrays; ++a)
            file.WriteDoubleArray(data.data(), static_cast<unsigned>(data.size()));
        file.Close();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kArrayBytes));
}

void BM_CFile_Write_Arrays_Swapped(benchmark::State& state)
{
    const std::string path = TempPath("cfile_arrays_swapped.bin");
    const auto& data = ArrayData();
    for (auto _ : state)
    {
        Toolbox::CFile file;
        file.Open(path, Toolbox::CGenericFile::kAccessWrite);
        file.SetLittleEndian(!Toolbox::IsLittleEndianMachine());
        for (std::size_t a = 0; a < kArrays; ++a)
            file.WriteDoubleArray(data.data(), static_cast<unsigned>(data.size()));
        file.Close();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kArrayBytes));
}

void BM_Raw_fread_Arrays(benchmark::State& state)
{
    // Does not create its input: BM_Raw_fwrite_Arrays must have run earlier in the same process,
    // because the folder name contains the process id. A benchmark filter has to select both.
    const std::string path = TempPath("raw_arrays.bin");
    std::vector<double> data(kArrayDoubles);
    for (auto _ : state)
    {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        for (std::size_t a = 0; a < kArrays; ++a)
            std::fread(data.data(), 8, data.size(), file);
        std::fclose(file);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kArrayBytes));
}

void BM_CFile_Read_Arrays(benchmark::State& state)
{
    // Reads the raw benchmark's file and not cfile_arrays.bin, so both readers work on the same
    // bytes. It needs BM_Raw_fwrite_Arrays to have run first.
    const std::string path = TempPath("raw_arrays.bin");
    std::vector<double> data(kArrayDoubles);
    for (auto _ : state)
    {
        Toolbox::CFile file;
        file.Open(path, Toolbox::CGenericFile::kAccessRead);
        for (std::size_t a = 0; a < kArrays; ++a)
            file.ReadDoubleArray(data.data(), static_cast<unsigned>(data.size()));
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kArrayBytes));
}

// ---- compression of 100 MB at level 1 ----

void BM_Zlib_compress2(benchmark::State& state)
{
    const auto& input = RecordBytes();
    std::vector<unsigned char> output(input.size() + input.size() / 10 + 12);
    uLongf length = 0;
    for (auto _ : state)
    {
        // The length is both input and output: compress2 reads the available space from it and
        // stores the compressed size there. It must be reset each round, or the second round would
        // be offered only the size of the first result.
        length = static_cast<uLongf>(output.size());
        if (compress2(output.data(), &length, input.data(), static_cast<uLong>(input.size()), 1) != Z_OK)
            state.SkipWithError("compress2 failed");
        benchmark::DoNotOptimize(output.data());
    }
    // Uncompressed size over compressed size, taken from the last round; a value of 4 would mean
    // the data shrank to a quarter.
    state.counters["ratio"] = static_cast<double>(input.size()) / static_cast<double>(length);
    // Counts uncompressed bytes, as the other three compression benchmarks do, so the rates can be
    // compared whatever the ratio is.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void BM_CompressedBuffer_Compress(benchmark::State& state)
{
    Toolbox::CMemoryFile source;
    source.Assign(RecordBytes().data(), RecordBytes().size());
    // Leaves the position behind the last byte, where it would stand if the records had just been
    // written. BM_CompressedBuffer_Uncompress prepares its source in the same way.
    source.Seek(0, Toolbox::CGenericFile::kSeekEnd);
    for (auto _ : state)
    {
        Toolbox::CCompressedBuffer buffer;
        if (!buffer.Compress(source, 1))
            state.SkipWithError("Compress failed");
        benchmark::DoNotOptimize(buffer.GetBuffer());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * RecordBytes().size()));
}

std::vector<unsigned char>& CompressedRecordBytes()
{
    static std::vector<unsigned char> bytes = []
    {
        const auto& input = RecordBytes();
        // compressBound gives the largest size the result can have, so the output space suffices
        // even for data that does not shrink.
        std::vector<unsigned char> output(compressBound(static_cast<uLong>(input.size())));
        uLongf length = static_cast<uLongf>(output.size());
        compress2(output.data(), &length, input.data(), static_cast<uLong>(input.size()), 1);
        // Cuts the buffer down to the bytes actually produced, since callers take size() as the
        // length of the compressed data.
        output.resize(length);
        return output;
    }();
    return bytes;
}

void BM_Zlib_uncompress(benchmark::State& state)
{
    const auto& compressed = CompressedRecordBytes();
    std::vector<unsigned char> output;
    for (auto _ : state)
    {
        // A fresh output buffer per round, as CCompressedBuffer::Uncompress gives a fresh target.
        output = std::vector<unsigned char>();
        output.resize(RecordBytes().size());
        // The zlib format does not carry the original size, so the caller has to know it. Here it
        // is the size of RecordBytes, and the length is set anew because uncompress overwrites it.
        uLongf length = static_cast<uLongf>(output.size());
        if (uncompress(output.data(), &length, compressed.data(), static_cast<uLong>(compressed.size())) !=
            Z_OK)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * RecordBytes().size()));
}

void BM_CompressedBuffer_Uncompress(benchmark::State& state)
{
    // The record as the project database stores it, read back with ReadFrom.
    Toolbox::CMemoryFile stream;
    {
        // The inner block limits the source and the first buffer to the preparation. Only the
        // stored stream survives it, so the buffer measured below gets its contents from ReadFrom
        // alone.
        Toolbox::CMemoryFile source;
        source.Assign(RecordBytes().data(), RecordBytes().size());
        source.Seek(0, Toolbox::CGenericFile::kSeekEnd);
        Toolbox::CCompressedBuffer buffer;
        buffer.Compress(source, 1);
        buffer.WriteTo(stream);
    }
    // WriteTo leaves the position behind the stored record, so the stream goes back to the start
    // before ReadFrom.
    stream.Seek(0, Toolbox::CGenericFile::kSeekSet);
    Toolbox::CCompressedBuffer buffer;
    if (!buffer.ReadFrom(stream))
        state.SkipWithError("ReadFrom failed");
    for (auto _ : state)
    {
        // A new target each round, so every round pays for obtaining its memory, as the zlib
        // benchmark does with its new vector.
        Toolbox::CMemoryFile target;
        if (!buffer.Uncompress(target))
            state.SkipWithError("Uncompress failed");
        benchmark::DoNotOptimize(target.GetBuffer());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * RecordBytes().size()));
}

} // namespace

// Wall-clock time: the file benchmarks include closing (and so handing the data to the system).
#define STREAM_BENCH(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()

// Benchmarks run in the order of registration, which places the raw variants near their
// counterparts in the report. Each repeats for at least one second of measured time.
STREAM_BENCH(BM_Raw_fwrite_PerValue);
STREAM_BENCH(BM_CFile_Write_PerValue);
STREAM_BENCH(BM_CFile_Write_PerValue_Swapped);
STREAM_BENCH(BM_Raw_fread_PerValue);
STREAM_BENCH(BM_CFile_Read_PerValue);
STREAM_BENCH(BM_CFile_Read_PerValue_Swapped);
STREAM_BENCH(BM_Raw_memcpy_PerValue_Write);
STREAM_BENCH(BM_MemoryFile_Write_PerValue);
STREAM_BENCH(BM_Raw_vector_PerValue_Write_Growing);
STREAM_BENCH(BM_MemoryFile_Write_PerValue_Growing);
STREAM_BENCH(BM_MemoryFile_Write_PerValue_ThroughBase);
STREAM_BENCH(BM_Raw_memcpy_PerValue_Read);
STREAM_BENCH(BM_MemoryFile_Read_PerValue);
STREAM_BENCH(BM_MemoryFile_Read_PerValue_ThroughBase);
// Has to stay ahead of BM_Raw_fread_Arrays and BM_CFile_Read_Arrays, which read the file it leaves
// behind.
STREAM_BENCH(BM_Raw_fwrite_Arrays);
STREAM_BENCH(BM_CFile_Write_Arrays);
STREAM_BENCH(BM_CFile_Write_Arrays_Swapped);
STREAM_BENCH(BM_Raw_fread_Arrays);
STREAM_BENCH(BM_CFile_Read_Arrays);
STREAM_BENCH(BM_Zlib_compress2);
STREAM_BENCH(BM_CompressedBuffer_Compress);
STREAM_BENCH(BM_Zlib_uncompress);
STREAM_BENCH(BM_CompressedBuffer_Uncompress);

int main(int argc, char** argv)
{
    // Takes the library's own options out of argv, so whatever is left afterwards is unknown and
    // ends the program before anything runs.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Removed only after all benchmarks are done, because some files are written by one benchmark
    // and read by later ones.
    RemoveTempFolder();
    return 0;
}
