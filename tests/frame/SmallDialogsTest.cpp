// The image list, the select-view listing and the get-text caption.
#include "views/CGetTextDialog.h"
#include "frame/CSelectViewDialog.h"
#include "views/CTCImageList.h"
#include "views/LoadResourceBitmap.h"

#include <gtest/gtest.h>
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/docview.h>

namespace
{

// Checks small interface helpers without showing a dialog: cutting a bitmap strip into images,
// loading program pictures, listing the views a user may choose from, and picking a caption. The
// two view classes exist so that the listing has two distinct wx run-time classes to tell apart.
// Each test builds its own objects, so their order does not matter.
class CTestViewA : public wxView
{
public:
    // wxView leaves OnDraw pure virtual, so even an empty override is needed before the class can
    // be instantiated.
    void OnDraw(wxDC*) override {}
    wxDECLARE_DYNAMIC_CLASS(CTestViewA);
};
wxIMPLEMENT_DYNAMIC_CLASS(CTestViewA, wxView);

class CTestViewB : public wxView
{
public:
    void OnDraw(wxDC*) override {}
    wxDECLARE_DYNAMIC_CLASS(CTestViewB);
};
wxIMPLEMENT_DYNAMIC_CLASS(CTestViewB, wxView);

} // namespace

TEST(CTCImageListTest, CutsTheProjectTreeStripIntoImages)
{
    Toolbox::CTCImageList list;
    EXPECT_TRUE(list.Create(183, 15, wxColour(255, 0, 255)));
    // Thirteen cells of 15 pixels take 13 * 15 = 195 pixels of strip width.
    EXPECT_EQ(13, list.GetImageCount());
    EXPECT_EQ(wxSize(15, 15), list.GetSize());
}

TEST(CTCImageListTest, MissingBitmapLeavesAnEmptyList)
{
    Toolbox::CTCImageList list;
    EXPECT_FALSE(list.Create(999, 15, wxColour(255, 0, 255)));
    EXPECT_EQ(0, list.GetImageCount());
}

TEST(LoadResourceBitmapTest, ProgramPicturesAreReadable)
{
    for (int id : {128, 133, 134, 135, 183})
    {
        // All ids share one expectation, so the trace tells which one failed.
        SCOPED_TRACE(id);
        EXPECT_TRUE(LoadResourceImage(id).IsOk());
    }
    EXPECT_FALSE(LoadResourceImage(4711).IsOk());
}

TEST(CSelectViewDialogTest, ListsViewsOfOtherDocumentsAndTheGivenClassOnly)
{
    wxDocument* own = new wxDocument;
    wxDocument* other = new wxDocument;
    wxDocument* third = new wxDocument;
    own->SetTitle("own");
    other->SetTitle("other");
    third->SetTitle("third");
    CTestViewA* calling = new CTestViewA;
    CTestViewA* sameDocument = new CTestViewA;
    CTestViewA* wanted = new CTestViewA;
    CTestViewB* otherClass = new CTestViewB;
    // SetDocument also enters the view in the document's view list, which ties the document's
    // lifetime to its views.
    calling->SetDocument(own);
    sameDocument->SetDocument(own);
    wanted->SetDocument(other);
    otherClass->SetDocument(third);

    const std::vector<wxView*> views = {calling, sameDocument, wanted, otherClass};
    // Of the four views, calling and sameDocument drop out because they belong to "own", and
    // otherClass because of its class, leaving wanted.
    const std::vector<CSelectViewDialog::CRow> rows =
        CSelectViewDialog::ListViews(views, wxCLASSINFO(CTestViewA), calling);
    // An assertion rather than an expectation, since rows[0] is read next.
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(wanted, rows[0].view);
    EXPECT_EQ("other", rows[0].title);

    EXPECT_TRUE(
        CSelectViewDialog::ListViews({calling, sameDocument}, wxCLASSINFO(CTestViewA), calling).empty())
        << "with only the calling document open there is nothing to choose";

    // A document deletes itself with its last view.
    for (wxView* view : views)
        delete view;
}

TEST(CGetTextDialogTest, EmptyCaptionShowsEditDialog)
{
    EXPECT_EQ("Edit Dialog", CGetTextDialog::CaptionFor(""));
    EXPECT_EQ("Change name", CGetTextDialog::CaptionFor("Change name"));
}
