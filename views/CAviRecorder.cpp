/*
 * Records a view's pictures into a movie at a fixed rate. Size, rate and codec are set first; Open
 * then creates the file and starts the clock. Each picture passes through the pacer, which says
 * how many copies are due, and then WriteCopies, which encodes it if needed and hands it to the
 * writer. HoldLastPictureUntilNow fills the time up to the stop, before Close finishes or drops
 * the file. A failed write sets m_failed, which keeps later steps from reporting it again.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/mstream.h>

#include "views/CAviRecorder.h"

#include "platform/CAviRecordingSettings.h"
#include "platform/Reporter.h"
#include "views/UnfinishedMovies.h"

#include <wx/config.h>

namespace
{

void ShowAviMessage(const std::string& text)
{
    Platform::ShowMessage(text, std::string(), Platform::MessageButtons::Ok, Platform::MessageIcon::Error);
}

} // namespace

// A recorder destroyed in mid-recording gives the movie up; after Close the entry is already empty
// and ForgetPartialFile has nothing to remove.
CAviRecorder::~CAviRecorder()
{
    m_writer.Abort();
    ForgetPartialFile();
}

void CAviRecorder::ForgetPartialFile()
{
    // Get(false) returns the current configuration without creating one, so a program that has
    // none simply skips the list.
    if (wxConfigBase* config = wxConfigBase::Get(false); config != nullptr && !m_partialEntry.empty())
        ForgetUnfinishedMovie(*config, m_partialEntry);
    m_partialEntry.clear();
}

void CAviRecorder::EnsureAviExtension()
{
    m_fileName = Platform::CAviRecordingSettings::EnsureAviExtension(m_fileName);
}

void CAviRecorder::SetFrameSizeFromWindow(const wxWindow& window)
{
    const wxSize size = GetFrameSizeOf(window);
    m_width = size.GetWidth();
    m_height = size.GetHeight();
}

wxSize CAviRecorder::GetFrameSizeOf(const wxWindow& window)
{
    // The client size is scaled to physical pixels: 400 x 300 at a factor of 2 gives 800 x 600
    // before rounding.
    const wxSize size = window.GetClientSize() * window.GetContentScaleFactor();
    int width = 0;
    int height = 0;
    Platform::CAviRecordingSettings::ComputeFrameSize(size.GetWidth(), size.GetHeight(), width, height);
    return wxSize(width, height);
}

std::uint32_t CAviRecorder::GetImageSize() const
{
    return Platform::CAviWriter::GetUncompressedFrameSize(m_width, m_height);
}

bool CAviRecorder::Open()
{
    if (m_width < 1 || m_height < 1 || m_framesPerSecond < 1)
    {
        ShowAviMessage("AVI Stream creation failed. Check Bitmap info.");
        return false;
    }
    std::string error;
    if (!m_writer.Open(m_fileName, {m_width, m_height, m_framesPerSecond, m_codec}, error))
    {
        ShowAviMessage("AVI Engine failed to initialize. Check filename " + m_fileName + ". " + error);
        return false;
    }
    // Listed until it is finished: a program that ends in the middle names the file at its next start.
    if (wxConfigBase* config = wxConfigBase::Get(false))
        m_partialEntry = RememberUnfinishedMovie(*config, m_writer.GetTemporaryPath());
    // Counter and pacer start afresh here, so pictures counted before this recording do not affect
    // which frames are due.
    m_frameCounter = 0;
    m_pacer = Platform::CMovieFramePacer(m_framesPerSecond);
    // The movie's clock starts with the recording: a first picture that comes late is held from the start.
    m_start = std::chrono::steady_clock::now();
    return true;
}

// Turns the view's picture, bottom row first and blue, green, red, into wxImage's layout, top row
// first and red, green, blue. With a height of 4, target row 0 is read from source row 3. Source
// rows are stepped without padding, which fits because the window's width is rounded to a multiple
// of 4: 8 pixels take 24 bytes, already a multiple of 4.
bool CAviRecorder::EncodeJpeg(const std::uint8_t* pixels, std::string& jpeg) const
{
    // The handler is registered once for the process; wxImage takes ownership of it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    // The pixels are not cleared first, as the loop below writes every byte.
    wxImage image(m_width, m_height, false);
    unsigned char* data = image.GetData();
    const std::size_t row = static_cast<std::size_t>(m_width) * 3;
    for (int y = 0; y < m_height; ++y)
    {
        const std::uint8_t* source = pixels + static_cast<std::size_t>(m_height - 1 - y) * row;
        unsigned char* target = data + static_cast<std::size_t>(y) * row;
        for (int x = 0; x < m_width; ++x)
        {
            target[3 * x] = source[3 * x + 2];
            target[3 * x + 1] = source[3 * x + 1];
            target[3 * x + 2] = source[3 * x];
        }
    }
    image.SetOption(wxIMAGE_OPTION_QUALITY, 90);
    wxMemoryOutputStream stream;
    if (!image.SaveFile(stream, wxBITMAP_TYPE_JPEG))
        return false;
    jpeg.resize(stream.GetLength());
    stream.CopyTo(jpeg.data(), jpeg.size());
    return true;
}

bool CAviRecorder::AddFrame(const std::uint8_t* pixels)
{
    return AddFrameAt(pixels,
                      std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count());
}

bool CAviRecorder::HoldLastPictureUntilNow(const std::uint8_t* pixels)
{
    // Having nothing to hold is not an error, hence true, even after a failed frame.
    if (m_failed || m_pacer.GetPicturesTaken() == 0)
        return true;
    const int copies =
        m_pacer.HoldUntil(std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count());
    m_frameCounter += copies;
    return WriteCopies(pixels, copies);
}

bool CAviRecorder::AddFrameAt(const std::uint8_t* pixels, double seconds)
{
    // The pacer and the counter advance before the failure check, so the count of due frames keeps
    // rising after a write has failed.
    const int copies = m_pacer.CopiesAt(seconds);
    m_frameCounter += copies;
    if (m_failed)
        return false;
    return WriteCopies(pixels, copies);
}

bool CAviRecorder::WriteCopies(const std::uint8_t* pixels, int copies)
{
    // A picture that is not due returns here, before the cost of encoding it.
    if (copies == 0)
        return true;
    std::string error;
    bool written = true;
    if (m_codec == Platform::CAviWriter::Codec::MotionJpeg)
    {
        std::string jpeg;
        written = EncodeJpeg(pixels, jpeg);
        // The picture is encoded once and the same bytes are written for each copy; the first
        // failure ends the loop.
        for (int i = 0; i < copies && written; ++i)
            written = m_writer.AddFrame(jpeg.data(), jpeg.size(), error);
    }
    else
    {
        for (int i = 0; i < copies && written; ++i)
            written = m_writer.AddFrame(pixels, GetImageSize(), error);
    }
    if (!written)
    {
        m_failed = true;
        // error stays empty when the JPEG encoding failed, since EncodeJpeg gives no reason.
        ShowAviMessage("Unable to write data to stream." + (error.empty() ? "" : " " + error) +
                       " The recording stopped.");
    }
    return written;
}

bool CAviRecorder::Close()
{
    // Closing a recorder that is not open succeeds, so a second Close does no harm.
    if (!m_writer.IsOpen())
        return true;
    // A movie without a frame shows nothing: the user is told, and a file of that name stays as it was.
    if (m_writer.GetFrameCount() == 0)
    {
        m_writer.Abort();
        ForgetPartialFile();
        // After a failed frame the user was told already.
        if (!m_failed)
            ShowAviMessage("No frames were recorded, so " + m_fileName + " was not written.");
        return false;
    }
    std::string error;
    const bool closed = m_writer.Close(error);
    ForgetPartialFile();
    m_framesKept = closed ? m_writer.GetFrameCount() : 0;
    if (!closed)
    {
        if (!m_failed)
            ShowAviMessage("Unable to write data to stream. " + error);
        return false;
    }
    // After a failed frame the answer is false even though the file was finished; GetFramesKept
    // tells how many frames it holds.
    return !m_failed;
}
