#pragma once

#include <string>

struct CCarriedPairs;

// What the closing box of a task says of the landmarks and pairings the task wrote for a specimen whose
// pane's landmarks were kept over them (CarryNewPairs): where each landmark the task added now stands when
// it took another slot, which it added as partners of landmarks the pane paired itself meanwhile
// (not kept: second copies), and which pairings could not join the pane, and why. specimen: its name;
// pane: "A" or "B"; task: lower case, as "the plug-in operation". "" when there is nothing to say.
std::string DescribeCarriedPairs(const CCarriedPairs& carried, const std::string& specimen,
                                 const std::string& pane, const std::string& task);
