#pragma once

// Command ids of the application frame: the numbers of the program's menus and toolbar, shared by the
// menu bar, the toolbar and the handlers. Stock commands (New, Open, Save, About, Exit) use these same
// numbers, which wx passes through unchanged.
namespace CommandId
{

// Stock commands.
constexpr int FileNew = 57600;
constexpr int FileOpen = 57601;
constexpr int FileClose = 57602;
constexpr int FileSave = 57603;
constexpr int FileSaveAs = 57604;
constexpr int FilePrintSetup = 57606;
constexpr int FilePrint = 57607;
constexpr int FilePrintPreview = 57609;
constexpr int FileSendMail = 57612;
constexpr int FileMruFirst = 57616; // 16 recent files: 57616 .. 57631
constexpr int FileMruCount = 16;
constexpr int AppAbout = 57664;
constexpr int AppExit = 57665;
constexpr int EditCopy = 57634;
constexpr int ViewToolBar = 59392;
constexpr int ViewStatusBar = 59393;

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
