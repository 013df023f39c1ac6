/*
 * Draws a triangle batch in an order that depends on the viewer. The eye is worked out from the
 * current matrices, the batch sorts its indices for it, and the records are then drawn through
 * those indices.
 */
#include "toolbox/gl/DrawSortedTriangleBatch.h"

#include "toolbox/CMatrix4x4.h"
#include "toolbox/CSortedTriangleBatch.h"
#include "toolbox/GeometryUtilities.h"

#include <GL/gl.h>

// For a projection without an eye point, the camera's own position.
Toolbox::CPoint<float> CurrentSortEye()
{
    CMatrix4x4 modelView;
    CMatrix4x4 projection;
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView.GetData());
    glGetDoublev(GL_PROJECTION_MATRIX, projection.GetData());
    Toolbox::CPoint<float> eye(0.0f, 0.0f, 0.0f);
    if (TransformPointByMatrices(modelView, projection, eye))
        return eye;
    // The inverse model-view takes the eye-space origin, where the camera sits, back to model
    // coordinates.
    if (modelView.Invert())
    {
        CMatrix4x4::Vector4 origin = {0.0, 0.0, 0.0, 1.0};
        modelView.Transform(origin);
        eye = Toolbox::CPoint<float>(static_cast<float>(origin[0]), static_cast<float>(origin[1]),
                                     static_cast<float>(origin[2]));
    }
    return eye;
}

void DrawSortedTriangleBatch(CSortedTriangleBatch& batch, bool recordsBound)
{
    // Chosen before the push, so that the push and the final pop both work on the model-view
    // stack.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    batch.Sort(CurrentSortEye());
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnableClientState(GL_COLOR_ARRAY);
    if (batch.GetSortedTriangleCount() > 0)
    {
        // With a buffer bound, the null pointer means offset 0 in that buffer.
        glInterleavedArrays(GL_C4F_N3F_V3F, 0, recordsBound ? nullptr : batch.GetRecords());
        glDrawElements(GL_TRIANGLES, batch.GetSortedTriangleCount() * 3, GL_UNSIGNED_INT,
                       batch.GetSortedIndices());
    }
    // glPushAttrib does not cover client array state, so the arrays are switched off by hand.
    glDisableClientState(GL_COLOR_ARRAY);
    glDisable(GL_COLOR_MATERIAL);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glPopAttrib();
    glPopMatrix();
}
