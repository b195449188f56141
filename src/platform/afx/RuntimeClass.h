// Run-time classes: a class known by its name can be created from it (the
// configuration pages are).
#pragma once

#include "platform/afx/Wnd.h"

namespace afx {

struct RuntimeClass {
    using Factory = CWnd* (*)();
    // Registers the class under its name.
    RuntimeClass(const char* className, Factory factory);
    RuntimeClass(const RuntimeClass&) = delete;
    RuntimeClass& operator=(const RuntimeClass&) = delete;

    // A new object of the class; the caller owns it.
    CWnd* CreateObject() const { return m_factory(); }
    // The class registered under that name, or null.
    static const RuntimeClass* FromName(const char* className);

    const char* m_lpszClassName;

  private:
    Factory m_factory;
};

template <class T>
CWnd* Create() {
    return new T;
}

}  // namespace afx
