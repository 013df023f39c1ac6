#include "transfer/LandmarkWords.h"

#include <algorithm>
#include <cctype>

namespace
{

// The primitive label after the name's first blank ("p1" of "57 p1": a kind letter s, c, p or f and a
// number from 1); "" when the name carries none. single: whether it is a single point's.
std::string PrimitiveLabel(const std::string& name, bool& single)
{
    const std::size_t blank = name.find(' ');
    if (blank == std::string::npos || name.size() < blank + 3)
        return "";
    const std::string label = name.substr(blank + 1);
    const bool digits = std::all_of(label.begin() + 1, label.end(),
                                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
    if (std::string("scpf").find(label[0]) == std::string::npos || !digits || label[1] == '0')
        return "";
    single = label[0] == 's';
    return label;
}

std::string Quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

} // namespace

std::string LandmarkWords(const std::string& name)
{
    bool single = false;
    const std::string label = PrimitiveLabel(name, single);
    if (label.empty())
        return "landmark " + Quoted(name);
    return single ? "the template's " + label : "a point of the template's " + label;
}

std::string LandmarkListWords(const std::vector<std::string>& names)
{
    std::vector<std::string> words;
    bool labelled = false;
    for (const std::string& name : names)
    {
        bool single = false;
        std::string label = PrimitiveLabel(name, single);
        labelled = labelled || !label.empty();
        if (label.empty())
            label = Quoted(name);
        if (std::find(words.begin(), words.end(), label) == words.end())
            words.push_back(label);
    }
    std::string text = labelled ? "the template's " : words.size() == 1 ? "landmark " : "landmarks ";
    for (std::size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
    return text;
}
