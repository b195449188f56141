/*
 * Keeps a registry of classes that add themselves on construction and are found by name.
 */
#include "platform/afx/RuntimeClass.h"

#include <cstring>
#include <vector>

namespace afx {
namespace {
// A function-local static, so the list exists before the first static RuntimeClass registers,
// whatever the initialisation order.
std::vector<const RuntimeClass*>& classes() {
    static std::vector<const RuntimeClass*> list;
    return list;
}
}  // namespace

RuntimeClass::RuntimeClass(const char* className, Factory factory)
    : m_lpszClassName(className), m_factory(factory) {
    classes().push_back(this);
}

const RuntimeClass* RuntimeClass::FromName(const char* className) {
    for (const RuntimeClass* c : classes())
        if (className && std::strcmp(c->m_lpszClassName, className) == 0) return c;
    return nullptr;
}

}  // namespace afx
