#pragma once

#include "Settings.h"

#include <QString>

#include <functional>

class Document;
class FrameWindow;
class QWidget;
class View;

// The browser side as the program reaches it once it has loaded the browser library: the
// engine's start-up and the classes the document template binds. Virtual calls only, so that
// the program needs none of the library's symbols when it is linked.
class BrowserSide
{
public:
    BrowserSide() = default;
    virtual ~BrowserSide() = default;
    BrowserSide(const BrowserSide &) = delete;
    BrowserSide &operator=(const BrowserSide &) = delete;

    // Begins the engine's start-up on the user-interface thread; done(ok) follows once the
    // engine can show pages (true) or has failed to (false). Asked again, done follows with
    // that outcome.
    virtual void startEngine(std::function<void(bool ok)> done) = 0;
    // Ends the start-up, whatever its state: done is not called any more, and the hidden page
    // goes with its process (once the engine is up it has done its work).
    virtual void endEngineStartup() = 0;

    virtual Document *newDocument() = 0;
    virtual FrameWindow *newFrame() = 0;
    virtual View *newView(QWidget *parent) = 0;
};

// What the program hands over when it enters the library.
struct BrowserSideSettings
{
    // Where the views read the portal address (the application's buffer) at their initial
    // update; empty: they open the empty address.
    std::function<const char *()> portalUrl;
    // Where the pages look settings up (the CA file), with the configuration files the program
    // read.
    Settings::Source settings;
    // The program's own folder, where its error page lies (ending in '/' or not); empty: the
    // running program's folder.
    QString programFolder;
    // No OpenGL context to share: the engine and its views composite in software.
    bool softwareCompositing = false;
};

// The library's one entry, looked up by this name: prepares the engine for the process (the
// first time) and returns a browser side with these settings, which the caller owns. Call on
// the user-interface thread, before any view exists.
using BrowserSideEntry = BrowserSide *(*)(const BrowserSideSettings &settings);
inline constexpr char kBrowserSideEntryName[] = "QuorvelBrowserSide";
