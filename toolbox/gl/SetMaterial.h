#pragma once

// Sets the OpenGL material of front and back faces, in this order: ambient and diffuse (r, g, b, alpha),
// specular (specular, specular, specular, 1), emission (0, 0, 0, 1), shininess. Needs a current GL context.
// In:  r, g, b, alpha - colour, 0..1; specular - grey level of the highlight, 0..1; shininess - 0..128.
void SetMaterial(float r, float g, float b, float alpha, float specular, float shininess);
