#pragma once

#include <string>

// The words that end a retrodeformation: pane C's caption for the corrected specimen and the status line
// of the project view. method is one of kRetroSimplexSearch, kRetroClosedForm, kRetroSingleAxis.

// "<specimen> retrodeformed (<method>)", the method named "Motani method", "closed form" or "single axis".
std::string FormatRetrodeformedCaption(const std::string& specimen, int method);

// "<caption> (earlier run)": a result left in pane C by an earlier run after a run that failed.
std::string FormatEarlierRetrodeformationCaption(const std::string& caption);

// How the run ended: "Retrodeformation (<method>) done: pane C shows <specimen> retrodeformed.", that it
// ended with a warning (warned: the result is shown but stands on weak ground), or that it failed or was
// cancelled and pane C is as it was.
std::string FormatRetrodeformationEnd(const std::string& specimen, int method, bool failed, bool cancelled,
                                      bool warned = false);

// Which of two answers pane C shows: "Of the two answers that restore the symmetry, pane C shows <answer>."
std::string FormatAnswerShown(const std::string& answer);
