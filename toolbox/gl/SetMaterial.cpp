/*
 * Hands one set of material values to OpenGL for both faces; ambient and diffuse share one array,
 * and the black emission replaces any glow set by an earlier call.
 */
#include "toolbox/gl/SetMaterial.h"

#include <GL/gl.h>

void SetMaterial(float r, float g, float b, float alpha, float specular, float shininess)
{
    const GLfloat colour[4] = {r, g, b, alpha};
    const GLfloat highlight[4] = {specular, specular, specular, 1.0f};
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, colour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, colour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, highlight);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
}
