#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/print.h>

class CQuorlCommonView;

// The one-page printout of a view: the page is drawn by the view's PrintPage in page pixels.
class CQuorlViewPrintout : public wxPrintout
{
public:
    // In: view - borrowed; outlives the printout.
    explicit CQuorlViewPrintout(CQuorlCommonView* view);

    bool OnPrintPage(int page) override;
    bool HasPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;

private:
    CQuorlCommonView* m_view;
};
