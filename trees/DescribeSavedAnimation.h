#pragma once

#include <string>

// The word that ends the saving of a tree animation at path (a spanning blob: a small header file at path,
// the frames in its part files beside it): "Animation saved to <path>; its frames are in <part> (<size>)",
// every part file that exists named with its size, so the user finds the file that holds the animation.
std::string DescribeSavedAnimation(const std::string& path);
