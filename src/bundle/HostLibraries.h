#pragma once

// The libraries a portable program takes from the machine it runs on. Everything else the
// runtime needs travels in the program's bundle. This is the only list of them: the bundle
// packer leaves these out, and the sandbox tests give a bare system exactly these.

#include <array>
#include <string_view>

namespace kivo::bundle {

struct HostLibrary
{
    std::string_view prefix; // a library's file name starts with this ("libxcb" covers libxcb-*)
    std::string_view reason;
};

inline constexpr std::array kHostLibraries{
    // The C library family must match the dynamic loader and the kernel interface of the
    // machine; a second copy in the same process breaks thread and locale state.
    HostLibrary{"ld-linux", "the dynamic loader runs every program; it belongs to the C library"},
    HostLibrary{"libc.so", "the C library: one per process, matched to its loader"},
    HostLibrary{"libm.so", "part of the C library family"},
    HostLibrary{"libdl.so", "part of the C library family"},
    HostLibrary{"librt.so", "part of the C library family"},
    HostLibrary{"libpthread.so", "part of the C library family"},
    HostLibrary{"libresolv.so", "part of the C library family (name resolution)"},
    HostLibrary{"libutil.so", "part of the C library family"},
    // The graphics driver stack is tied to the machine's graphics hardware and kernel driver.
    HostLibrary{"libGL.so", "OpenGL entry points dispatch to the machine's graphics driver"},
    HostLibrary{"libGLX.so", "OpenGL on X dispatches to the machine's graphics driver"},
    HostLibrary{"libGLdispatch.so", "the graphics driver dispatcher of the machine"},
    HostLibrary{"libOpenGL.so", "OpenGL entry points dispatch to the machine's graphics driver"},
    HostLibrary{"libEGL.so", "EGL dispatches to the machine's graphics driver"},
    HostLibrary{"libdrm.so", "talks to the machine's kernel graphics driver"},
    HostLibrary{"libgbm.so", "buffer allocation of the machine's graphics driver"},
    // The X11 client libraries speak the protocol of the machine's display server.
    HostLibrary{"libX11.so", "the X client library of the desktop"},
    HostLibrary{"libX11-xcb.so", "the X client library of the desktop"},
    HostLibrary{"libxcb", "the X protocol libraries of the desktop (libxcb and its extensions)"},
    HostLibrary{"libXau.so", "X authorisation, read from the desktop's own files"},
    HostLibrary{"libXdmcp.so", "X display manager protocol of the desktop"},
    HostLibrary{"libXext.so", "X extensions of the desktop"},
    HostLibrary{"libXrender.so", "X rendering extension of the desktop"},
    HostLibrary{"libXi.so", "X input extension of the desktop"},
    HostLibrary{"libXfixes.so", "X fixes extension of the desktop"},
    // Fonts: the desktop's font configuration and its renderer read the machine's fonts.
    HostLibrary{"libfontconfig.so", "reads the machine's font configuration and fonts"},
    HostLibrary{"libfreetype.so", "renders the machine's fonts, matched to fontconfig"},
    // Sound goes through the machine's sound server.
    HostLibrary{"libasound.so", "ALSA talks to the machine's sound devices and its plugins"},
    HostLibrary{"libpulse.so", "the client of the machine's sound server"},
    HostLibrary{"libpulse-simple.so", "the client of the machine's sound server"},
    HostLibrary{"libpulse-mainloop-glib.so", "the client of the machine's sound server"},
    // Found by the sound server's client in its own folder, never through ours.
    HostLibrary{"libpulsecommon-", "the private part of the sound server's client"},
};

// The xcb utility libraries are not part of the X protocol and many desktops lack them.
inline constexpr std::array<std::string_view, 6> kBundledXcbUtilities{
    "libxcb-icccm",       "libxcb-image", "libxcb-keysyms",
    "libxcb-render-util", "libxcb-util",  "libxcb-cursor"};

// True when a library file of this name comes from the host.
constexpr bool isHostLibrary(std::string_view fileName)
{
    for (std::string_view utility : kBundledXcbUtilities) {
        if (fileName.substr(0, utility.size()) == utility)
            return false;
    }
    for (const HostLibrary& library : kHostLibraries) {
        if (fileName.substr(0, library.prefix.size()) == library.prefix)
            return true;
    }
    return false;
}

} // namespace kivo::bundle
