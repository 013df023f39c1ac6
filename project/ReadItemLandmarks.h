#pragma once

class CLandmarkData;
class CModelDatabase;

// Reads the stored landmark data of a model or point set and names it after the item, as the pairings
// know it. On failure data keeps what was read (often nothing) and still gets the name.
// Returns false when the landmark data could not be read.
bool ReadItemLandmarks(CModelDatabase& database, int id, CLandmarkData& data);
