#pragma once

#include <string>

// The words that end a retrodeformation: pane C's caption for the corrected specimen and the status line
// of the project view. method is one of kRetroSimplexSearch, kRetroClosedForm, kRetroSingleAxis.

// "<specimen> retrodeformed (<method>)", the method named "Motani method", "closed form" or "single axis".
std::string FormatRetrodeformedCaption(const std::string& specimen, int method);

// "<specimen> as found: no correction (<method>)": the caption of a specimen whose pairs are mirror
// images already, shown unchanged.
std::string FormatUncorrectedCaption(const std::string& specimen, int method);

// "<caption> (earlier run)": a result left in pane C by an earlier run after a run that failed.
std::string FormatEarlierRetrodeformationCaption(const std::string& caption);

// How the run ended: "Retrodeformation (<method>) done: pane C shows <specimen> retrodeformed.", that it
// ended with a warning (warned: the result is shown but stands on weak ground), or that it failed or was
// cancelled and pane C is as it was.
std::string FormatRetrodeformationEnd(const std::string& specimen, int method, bool failed, bool cancelled,
                                      bool warned = false);

// The status line of a run that found the pairs mirror images already: "Retrodeformation (<method>): no
// correction needed, ...", the words that matter first so that a cut strip keeps them.
std::string FormatNoCorrectionEnd(const std::string& specimen, int method);

// The message of such a run: the pairs show no distortion, pane C shows the specimen as it is, and what
// pairs cannot show (a compaction that keeps the specimen symmetric).
std::string FormatNoCorrectionMessage(const std::string& specimen);

// Which answer pane C shows: "Of the two answers that restore the symmetry, pane C shows <answer>.", or
// "Of the many answers ..." where the pairs admit a family of them (oneOfMany).
std::string FormatAnswerShown(const std::string& answer, bool oneOfMany = false);

// The closing words' measure of every method: "The chosen pairs' asymmetry 0.213 as found, 0.00412 after."
// (MeasurePairAsymmetry, the same for every method).
std::string FormatAsymmetrySentence(double before, double after);
