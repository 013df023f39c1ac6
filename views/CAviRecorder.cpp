#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/mstream.h>

#include "views/CAviRecorder.h"

#include "platform/CAviRecordingSettings.h"
#include "platform/Reporter.h"

namespace
{

void ShowAviMessage(const std::string& text)
{
    Platform::ShowMessage(text, std::string(), Platform::MessageButtons::Ok, Platform::MessageIcon::Error);
}

} // namespace

CAviRecorder::~CAviRecorder()
{
    m_writer.Abort();
}

void CAviRecorder::EnsureAviExtension()
{
    m_fileName = Platform::CAviRecordingSettings::EnsureAviExtension(m_fileName);
}

void CAviRecorder::SetFrameSizeFromWindow(const wxWindow& window)
{
    const wxSize size = GetFrameSizeOf(window);
    m_width = size.GetWidth();
    m_height = size.GetHeight();
}

wxSize CAviRecorder::GetFrameSizeOf(const wxWindow& window)
{
    const wxSize size = window.GetClientSize() * window.GetContentScaleFactor();
    int width = 0;
    int height = 0;
    Platform::CAviRecordingSettings::ComputeFrameSize(size.GetWidth(), size.GetHeight(), width, height);
    return wxSize(width, height);
}

std::uint32_t CAviRecorder::GetImageSize() const
{
    return Platform::CAviWriter::GetUncompressedFrameSize(m_width, m_height);
}

bool CAviRecorder::Open()
{
    if (m_width < 1 || m_height < 1 || m_framesPerSecond < 1)
    {
        ShowAviMessage("AVI Stream creation failed. Check Bitmap info.");
        return false;
    }
    std::string error;
    if (!m_writer.Open(m_fileName, {m_width, m_height, m_framesPerSecond, m_codec}, error))
    {
        ShowAviMessage("AVI Engine failed to initialize. Check filename " + m_fileName + ". " + error);
        return false;
    }
    m_frameCounter = 0;
    return true;
}

bool CAviRecorder::EncodeJpeg(const std::uint8_t* pixels, std::string& jpeg) const
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    wxImage image(m_width, m_height, false);
    unsigned char* data = image.GetData();
    const std::size_t row = static_cast<std::size_t>(m_width) * 3;
    for (int y = 0; y < m_height; ++y)
    {
        const std::uint8_t* source = pixels + static_cast<std::size_t>(m_height - 1 - y) * row;
        unsigned char* target = data + static_cast<std::size_t>(y) * row;
        for (int x = 0; x < m_width; ++x)
        {
            target[3 * x] = source[3 * x + 2];
            target[3 * x + 1] = source[3 * x + 1];
            target[3 * x + 2] = source[3 * x];
        }
    }
    image.SetOption(wxIMAGE_OPTION_QUALITY, 90);
    wxMemoryOutputStream stream;
    if (!image.SaveFile(stream, wxBITMAP_TYPE_JPEG))
        return false;
    jpeg.resize(stream.GetLength());
    stream.CopyTo(jpeg.data(), jpeg.size());
    return true;
}

bool CAviRecorder::AddFrame(const std::uint8_t* pixels)
{
    ++m_frameCounter;
    if (m_failed)
        return false;
    std::string error;
    bool written = false;
    if (m_codec == Platform::CAviWriter::Codec::MotionJpeg)
    {
        std::string jpeg;
        written = EncodeJpeg(pixels, jpeg) && m_writer.AddFrame(jpeg.data(), jpeg.size(), error);
    }
    else
    {
        written = m_writer.AddFrame(pixels, GetImageSize(), error);
    }
    if (!written)
    {
        m_failed = true;
        ShowAviMessage("Unable to write data to stream." + (error.empty() ? "" : " " + error) +
                       " The recording stopped.");
    }
    return written;
}

bool CAviRecorder::Close()
{
    if (!m_writer.IsOpen())
        return true;
    // A movie without a frame shows nothing: the user is told, and a file of that name stays as it was.
    if (m_writer.GetFrameCount() == 0)
    {
        m_writer.Abort();
        // After a failed frame the user was told already.
        if (!m_failed)
            ShowAviMessage("No frames were recorded, so " + m_fileName + " was not written.");
        return false;
    }
    std::string error;
    if (!m_writer.Close(error))
    {
        if (!m_failed)
            ShowAviMessage("Unable to write data to stream.");
        return false;
    }
    return !m_failed;
}
