#pragma once

namespace Platform
{

// Keeps a movie as long as its recording: a picture taken t seconds after the recording started is written
// as often as needed for the movie to hold floor(t x rate) + 1 frames by then. A view that draws slower than
// the rate asked has its pictures repeated; a picture taken before its frame is due is not written.
class CMovieFramePacer
{
public:
    explicit CMovieFramePacer(int framesPerSecond) : m_rate(framesPerSecond > 0 ? framesPerSecond : 1) {}

    // How many times to write the picture taken at seconds (from the start of the recording; times must not
    // decrease). Counts what it answers.
    int CopiesAt(double seconds);
    // At the end of a recording: how many more times to write the last picture for the movie to last until
    // seconds; 0 before the first picture. Counts the frames, not a picture.
    int HoldUntil(double seconds);

    // Pictures written at least once, and frames written in all.
    int GetPicturesTaken() const { return m_pictures; }
    int GetFramesWritten() const { return m_frames; }
    // Pictures per second the view gave while recording (the asked rate before a second has passed).
    double GetPicturesPerSecond() const;
    // True when the view gave clearly fewer pictures than the rate asked (below 90% of it), so that frames
    // were repeated; judged once at least a second was recorded.
    bool RateNotKept() const;

private:
    int m_rate;
    int m_pictures = 0;
    int m_frames = 0;
    double m_last = 0.0;
};

} // namespace Platform
