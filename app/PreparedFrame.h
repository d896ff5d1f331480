#pragma once

#include <QString>

#include <memory>

class HostWindow;

// The host's frame made while the sign-in's password is being hashed: hidden, and with the
// module to open loaded and initialised but not opened (its IniProc makes the screen, which reads
// the signed-in operator), so that once the operator is signed in only the screen is left to
// make. Nothing of it shows or answers before it is taken; a frame never taken goes unshown and
// unloads its module.
class PreparedFrame {
public:
    // module: the package to open once signed in; empty for none. Made before the sign-in's
    // hashing starts: it asks the platform, first, what could start a process meanwhile.
    explicit PreparedFrame(QString module);
    ~PreparedFrame();
    PreparedFrame(const PreparedFrame&) = delete;
    PreparedFrame& operator=(const PreparedFrame&) = delete;

    // Makes the frame and loads the module; later calls do nothing.
    void prepare();
    bool isPrepared() const { return window_ != nullptr; }
    // The frame, made now if it was not: for the signed-in host only.
    std::unique_ptr<HostWindow> take();

private:
    static void askPlatformAboutMenus();

    QString module_;
    std::unique_ptr<HostWindow> window_;
};
