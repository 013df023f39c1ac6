#pragma once

// Converts a length between dimension units (1 centimetres, 2 metres, 3 inches, 4 feet) through 100
// centimetres per metre, 2.54 centimetres per inch and 12 inches per foot. The length is returned
// unchanged when the units are equal or either is not one of these four.
float ConvertLength(float length, int fromUnits, int toUnits);
