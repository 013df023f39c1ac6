#pragma once

#include <array>

// A view's orientation as ".ori" files and the ORIENTATION resource hold it: the window size and the
// model-view and projection matrices. In the file the record is, each number 4 bytes in the order that
// the byte-order mark announces: the mark, the version (256), width, height, the model-view matrix, the
// projection matrix, an extra length n and n bytes of extra view state of the owner.
struct CViewOrientation
{
    // The version word that SaveOrientationFile writes; readers accept any.
    static constexpr unsigned kVersion = 256;
    // Bytes of a record without extra view state.
    static constexpr unsigned kRecordSize = 148;

    int width = 0; // window size in pixels
    int height = 0;
    std::array<float, 16> modelView{};  // OpenGL's column order
    std::array<float, 16> projection{}; // OpenGL's column order; element 15 is the camera distance
};
