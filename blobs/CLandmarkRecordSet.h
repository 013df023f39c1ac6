#pragma once

#include "blobs/LandmarkRecords.h"

#include "toolbox/CRGBImage.h"

#include <string>
#include <vector>

// A scene of coloured, named drawing elements in eight arrays plus RGB images, written as inspection
// output (".comp" files and composition blob records). The stream (version 258): the version word, nine
// counts (arrays 1 to 8, images), the elements array after array, then per image its width, height and
// width * height * 3 pixel bytes; image comments are not stored. Version 257 has no images, 256 neither
// the grid array.
class CLandmarkRecordSet
{
public:
    static constexpr unsigned kVersion = 258;
    // The comment every loaded image carries.
    static constexpr const char* kImageComment = "Created by Pembrick's Imaging Library";

    std::vector<CPointRecord> points;           // array 1
    std::vector<CTwoPointRecord> twoPoints;     // array 2
    std::vector<CEightPointRecord> eightPoints; // array 3
    std::vector<CTwoPointRecord> segments;      // array 4
    std::vector<CThreePointRecord> threePoints; // array 5
    std::vector<CPointListRecord> pointLists;   // array 6
    std::vector<CMeshRecord> meshes;            // array 7
    std::vector<CGridRecord> grids;             // array 8
    std::vector<CRGBImage> images;

    // Append copies to array 1, array 4, array 7 and the images.
    void AppendRecord(const CPointRecord& record) { points.push_back(record); }
    void AddToArray3(const CTwoPointRecord& record) { segments.push_back(record); }
    void AddToArray6(const CMeshRecord& record) { meshes.push_back(record); }
    void AddImage(const CRGBImage& image) { images.push_back(image); }

    // Writes the stream at the file's position; the file's version word becomes 258.
    // Returns whether every write succeeded.
    bool Save(Toolbox::CGenericFile& file) const;

    // Replaces the whole content by the stream at the file's position (the file's version word becomes the
    // stream's). Every count and size is checked against the bytes left. False, with this record set
    // unchanged, for a stream that is short or damaged or whose version is above 258.
    bool Load(Toolbox::CGenericFile& file);

    // Writes a ".comp" file: the byte-order mark, then the stream. The file is replaced as a whole through
    // a temporary file. Out: error - one sentence on failure.
    bool SaveFile(const std::string& path, std::string& error) const;
    bool SaveFile(const std::string& path) const;

    // Reads a ".comp" file. False, with this record set unchanged, when it cannot be read or is damaged.
    // Out: error - one sentence naming the file on failure.
    bool LoadFile(const std::string& path, std::string& error);

private:
    bool LoadBody(Toolbox::CGenericFile& file);
};
