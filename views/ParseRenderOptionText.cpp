/*
 * Takes the text apart with getline at two levels, lines and then '|' fields, and settles each
 * item's field order before reading its state and value.
 */
#include "views/ParseRenderOptionText.h"

#include "toolbox/EqualNoCase.h"

#include <cstdlib>
#include <sstream>
#include <utility>

namespace
{

bool IsState(const std::string& field)
{
    return EqualNoCase(field, "on") || EqualNoCase(field, "off");
}

CRenderOptionItem ParseItem(const std::string& line, int position)
{
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, '|'))
        fields.push_back(field);
    // Pads missing fields with empty strings and drops extras, so the two references below are
    // valid.
    fields.resize(3);
    std::string& state = fields[1];
    std::string& value = fields[2];
    // "Fine|3" and "Fine|3|on" are swapped and get value 3, off and on; "Fine|on" stays, and its
    // value is its position.
    if (IsState(value) || (value.empty() && !IsState(state)))
        std::swap(state, value);
    CRenderOptionItem item;
    item.label = fields[0];
    item.on = EqualNoCase(state, "on");
    item.value = value.empty() ? position : std::atoi(value.c_str());
    return item;
}

} // namespace

CRenderOptionText ParseRenderOptionText(const std::string& text)
{
    CRenderOptionText option;
    std::stringstream stream(text);
    std::string line;
    if (!std::getline(stream, option.name))
        return option;
    int position = 0;
    while (std::getline(stream, line))
        option.items.push_back(ParseItem(line, ++position));
    return option;
}
