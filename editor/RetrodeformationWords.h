#pragma once

#include <string>

template <typename T> class MathMatrixBase;
struct CRetrodeformationOutcome;

// The words that end a retrodeformation: pane C's caption for the corrected specimen and the status line
// of the project view. method is one of kRetroSimplexSearch, kRetroClosedForm, kRetroSingleAxis.

// "<specimen> retrodeformed (<method>)", the method named "Motani method", "closed form" or "single axis".
std::string FormatRetrodeformedCaption(const std::string& specimen, int method);

// The name a stored copy of the result takes: "<specimen> retrodeformed (<method>)", the specimen's name
// cut (at a UTF-8 character boundary) so that the whole, with room for a number that keeps it apart
// (" (n)"), fits the project's name field (kMaxNameBytes): the method is never cut off. Single axis offers
// two answers for the same pairs, so its name says which one correction (3 x 3) is:
// "<specimen> retrodeformed (single axis, stretch by 1.60)" or "(single axis, shrink to 0.63)", its factor
// read back from the matrix (UniaxialStretchFactor) as the closing words give it.
std::string FormatRetrodeformedName(const std::string& specimen, int method,
                                    const MathMatrixBase<float>& correction);

// The name a stored copy of a specimen that needed no correction takes: "<specimen> as found (<method>, no
// correction)", cut as FormatRetrodeformedName cuts it, so that an import says what it is a copy of.
std::string FormatUncorrectedName(const std::string& specimen, int method);

// "<specimen> as found: no correction (<method>)": the caption of a specimen whose pairs are mirror
// images already, shown unchanged.
std::string FormatUncorrectedCaption(const std::string& specimen, int method);

// "<caption> (earlier run)": a result left in pane C by an earlier run after a run that failed.
std::string FormatEarlierRetrodeformationCaption(const std::string& caption);

// How a run that shows no result ended: "Retrodeformation (<method>) failed: pane C is as it was.", or
// cancelled.
std::string FormatRetrodeformationEnd(int method, bool cancelled);

// The status line of a run whose result pane C shows, short enough for the status strip with the figures
// in view: "Single axis done: asymmetry 0.213 as found, 0.00412 after." (MeasurePairAsymmetry), or
// "Single axis, with a warning: ..." where the result stands on weak ground (the message says why).
std::string FormatRetrodeformationStatus(int method, bool warned, double before, double after);

// The status line of a run that found the pairs mirror images already: "No correction needed (<method>):
// the chosen pairs are mirror images.", the words that matter first so that a cut strip keeps them.
std::string FormatNoCorrectionEnd(int method);

// The message of such a run: the pairs show no distortion, pane C shows the specimen as it is, and what
// pairs cannot show (a compaction that keeps the specimen symmetric).
std::string FormatNoCorrectionMessage(const std::string& specimen);

// Which answer pane C shows: "Of the two answers that restore the symmetry, pane C shows <answer>.", or
// "Of the many answers ..." where the pairs admit a family of them (oneOfMany). Where the answer leaves
// the pairs asymmetric (symmetric false) they are "answers that fit the chosen pairs equally well".
std::string FormatAnswerShown(const std::string& answer, bool oneOfMany, bool symmetric);

// The closing words' measure of every method: "The chosen pairs' asymmetry 0.213 as found, 0.00412 after."
// (MeasurePairAsymmetry, the same for every method).
std::string FormatAsymmetrySentence(double before, double after);

// The message that closes a run (empty where the status line says all): a failure's words; a specimen
// that needs no correction; the Motani variables; a warning. Every message of a result shown ends with the
// asymmetry sentence (FormatAsymmetrySentence) as its own paragraph, so that a shortened box keeps it.
std::string FormatRetrodeformationMessage(const CRetrodeformationOutcome& outcome, int method,
                                          const std::string& specimen);
