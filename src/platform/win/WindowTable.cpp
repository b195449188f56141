#include <QStringDecoder>
#include <map>
#include <memory>
#include <vector>

#include "platform/win/Window.h"

namespace win {
namespace {

// Handle values from 0xC4 in steps of 4; past 0x10000 they wrap to the
// lowest free value, so a long run never runs out.
constexpr std::uintptr_t kFirstHandle = 0xC4;
constexpr std::uintptr_t kHandleStep = 4;
constexpr std::uintptr_t kHandleLimit = 0x10000;

struct Table {
    std::map<std::uintptr_t, std::unique_ptr<Window>> windows;
    // The same windows by slot ((value - first) / step), so that looking a
    // value up costs the same however many windows there are: the keeper of
    // the messaging client probes every value in the range in one go.
    std::vector<Window*> bySlot;
    std::uintptr_t next = kFirstHandle;
    bool wrapped = false;
};

// The slot of a value that can be handed out, or -1.
long SlotOf(std::uintptr_t v) {
    if (v < kFirstHandle || v >= kHandleLimit || (v - kFirstHandle) % kHandleStep) return -1;
    return static_cast<long>((v - kFirstHandle) / kHandleStep);
}

Table& table() {
    static Table t;
    return t;
}

std::uintptr_t Allocate() {
    Table& t = table();
    if (!t.wrapped && t.next < kHandleLimit) {
        std::uintptr_t v = t.next;
        t.next += kHandleStep;
        return v;
    }
    t.wrapped = true;
    for (std::uintptr_t v = kFirstHandle; v < kHandleLimit; v += kHandleStep)
        if (!t.windows.count(v)) return v;
    return 0;  // every value in use
}

}  // namespace

Window* CreateWindowObject(const std::string& className, HWND parent, int id, DWORD style) {
    std::uintptr_t v = Allocate();
    if (!v) return nullptr;
    auto w = std::make_unique<Window>();
    w->handle = HwndFromValue(v);
    w->className = className;
    w->parent = parent;
    w->id = id;
    w->style = style;
    Window* raw = w.get();
    Table& t = table();
    t.windows[v] = std::move(w);
    auto slot = static_cast<std::size_t>(SlotOf(v));
    if (t.bySlot.size() <= slot) t.bySlot.resize(slot + 1, nullptr);
    t.bySlot[slot] = raw;
    if (Window* p = Find(parent)) p->children.push_back(raw->handle);
    return raw;
}

Window* Find(HWND hWnd) {
    const std::vector<Window*>& bySlot = table().bySlot;
    const long slot = SlotOf(HwndValue(hWnd));
    return slot >= 0 && static_cast<std::size_t>(slot) < bySlot.size()
               ? bySlot[static_cast<std::size_t>(slot)]
               : nullptr;
}

void Remove(HWND hWnd) {
    Window* w = Find(hWnd);
    if (!w) return;
    if (Window* p = Find(w->parent)) std::erase(p->children, hWnd);
    table().bySlot[static_cast<std::size_t>(SlotOf(HwndValue(hWnd)))] = nullptr;
    table().windows.erase(HwndValue(hWnd));
}

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> result;
    for (auto& [v, w] : table().windows)
        if (!w->parent) result.push_back(w->handle);
    return result;
}

std::size_t LiveWindowCount() {
    return table().windows.size();
}

QString ToQt(const std::string& bytes, bool crlfToLf) {
    std::string text = bytes;
    if (crlfToLf) {
        std::string out;
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
            out += text[i];
        }
        text.swap(out);
    }
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = decoder(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    if (decoder.hasError()) return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    return s;
}

std::string FromQt(const QString& text, bool lfToCrlf) {
    QByteArray utf8 = text.toUtf8();
    std::string s(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    if (!lfToCrlf) return s;
    std::string out;
    out.reserve(s.size() + s.size() / 16);
    for (char c : s) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace win
