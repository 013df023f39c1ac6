#pragma once

#include <wx/defs.h>

// Command ids of the application frame, shared by the menu bar, the toolbar and the handlers. The program's
// own commands keep their numbers. The class library's stock commands (New, Open, Save, About, Exit, the
// recent files) use wx's stock ids, which wxDocManager handles, because wx menus take ids below 32767 only.
namespace CommandId
{

// Stock commands.
constexpr int FileNew = wxID_NEW;
constexpr int FileOpen = wxID_OPEN;
constexpr int FileClose = wxID_CLOSE;
constexpr int FileSave = wxID_SAVE;
constexpr int FileSaveAs = wxID_SAVEAS;
constexpr int FilePrintSetup = wxID_PRINT_SETUP;
constexpr int FilePrint = wxID_PRINT;
constexpr int FilePrintPreview = wxID_PREVIEW;
constexpr int FileMruFirst = wxID_FILE1; // 16 recent files: wxID_FILE1 .. wxID_FILE1 + 15
constexpr int FileMruCount = 16;
constexpr int AppAbout = wxID_ABOUT;
constexpr int AppExit = wxID_EXIT;
constexpr int EditCopy = wxID_COPY;
constexpr int FileSendMail = wxID_HIGHEST + 1;
constexpr int ViewToolBar = wxID_HIGHEST + 2;
constexpr int ViewStatusBar = wxID_HIGHEST + 3;
constexpr int StockFirst = wxID_LOWEST;
constexpr int StockLast = wxID_HIGHEST + 3;

// Main frame.
constexpr int GloveConnect = 2004;
constexpr int GloveCalibrate = 2005;
constexpr int GloveReset = 2006;
constexpr int Options = 2010;

// Application.
constexpr int BlendMeshes = 2050;
constexpr int TreeProcessor = 2070;
constexpr int AutoApplyRefine = 2167;
constexpr int RedRotatingDiscs = 2173;
constexpr int PluginManager = 2174;

// Placeholders of the run-time menus and the ranges of their commands.
constexpr int CustomPlugins = 2134;
constexpr int MeshColors = 2149;
constexpr int PluginCommandFirst = 20000; // plug-in i: base 20000 + 100 * i, operation j: base + j + 1
constexpr int PluginCommandStride = 100;
constexpr int PluginCommandLast = 29999;
constexpr int MeshColorFirst = 30000; // colour set i: 30000 + i
constexpr int MeshColorLast = 39999;

// Commands of the documents and views (handled where their data lives).
constexpr int ViewCommandFirst = 2000;
constexpr int ViewCommandLast = 2199;
constexpr int RenderMethodFirst = 10000; // rendering-method toggles of the common view
constexpr int RenderMethodLast = 19999;

} // namespace CommandId
