/*
 * Sets the caller's subject and verb and a sample text into a fixed note; what must end with its
 * verb, since "not UTF-8 text" follows it directly.
 */
#include "project/DescribeWindows1252Reading.h"

std::string DescribeWindows1252Reading(const std::string& what, const std::string& example)
{
    return what + " not UTF-8 text: read as Windows-1252, the \"ANSI\" text that spreadsheets and editors on "
                  "Windows save, as in \"" +
           example + "\". If letters look wrong, save the file as UTF-8 and import it again.";
}
