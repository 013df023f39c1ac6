#pragma once

// Largest rectangle of the given aspect (height / width) on a page: the full page width when the page is
// taller than width x aspect, else the full page height; the other side truncated.
// Out: width, height - the rectangle; 0 x 0 for a page or aspect that is not positive.
void FitOnPage(float aspect, int pageWidth, int pageHeight, int& width, int& height);

// Size of the off-screen picture that prints a window: in print preview the window's own size; otherwise the
// largest rectangle of the window's aspect on the page (FitOnPage), halved on both sides while it exceeds
// 20,000,000 pixels or maxSide on either side.
// In:  windowWidth, windowHeight - client size in pixels (> 0); pageWidth, pageHeight - printer page in
//      device pixels; preview - print preview; maxSide - largest side the renderer can draw into.
// Out: width, height - the picture's size; 0 x 0 for an empty window or page.
void ComputePrintBitmapSize(int windowWidth, int windowHeight, int pageWidth, int pageHeight, bool preview,
                            int maxSide, int& width, int& height);
