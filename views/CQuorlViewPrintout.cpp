/*
 * Offers a view to the print framework as a document of one page and hands that page's DC and
 * pixel size to the view, which does the drawing.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "views/CQuorlViewPrintout.h"

#include "views/CQuorlCommonView.h"

CQuorlViewPrintout::CQuorlViewPrintout(CQuorlCommonView* view) : wxPrintout("Tessorel"), m_view(view)
{
}

bool CQuorlViewPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    // A false answer makes wxWidgets cancel the print job.
    if (!dc || !m_view || page != 1)
        return false;
    int width = 0;
    int height = 0;
    GetPageSizePixels(&width, &height);
    // Draw in page pixels: the preview scales them onto its window.
    FitThisSizeToPage(wxSize(width, height));
    m_view->PrintPage(*dc, width, height, IsPreview());
    return true;
}

bool CQuorlViewPrintout::HasPage(int page)
{
    return page == 1;
}

void CQuorlViewPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    *minPage = *maxPage = *pageFrom = *pageTo = 1;
}
