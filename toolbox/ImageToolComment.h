#pragma once

// The comment text of every picture that the image tools make, and of a picture read from a BMP file by
// the image document (BMP files carry no comment of their own).
inline constexpr char kImageToolComment[] = "Created by Pembrick's Radidodevaziv Library";
