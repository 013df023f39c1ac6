#pragma once

// A template landmark handed to the blob set-up: the template vertex it sits on and its point.
struct LandmarkInput
{
    int vertex = 0;
    float point[3] = {0, 0, 0};
};
