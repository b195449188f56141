/*
 * Hooks itself into the modal layer for its own lifetime, logs each event it is handed and picks
 * an answer for it. A queued answer of the event's kind comes first and is used up, then the
 * handlers are asked, then a fallback for the kind applies. The accessors filter the log
 * afterwards.
 */
#include "support/ModalRecorder.h"

ModalRecorder::ModalRecorder() {
    // The lambda holds this, so the recorder must stay at one address until its destructor runs.
    m_previous = modal::SetHook([this](const modal::Event& e) { return Handle(e); });
}

ModalRecorder::~ModalRecorder() {
    // Nested recorders must go in reverse order, since each puts back the hook it found.
    modal::SetHook(std::move(m_previous));
}

void ModalRecorder::Answer(modal::Kind kind, int answer) {
    m_answers.emplace_back(kind, answer);
}

void ModalRecorder::OnModal(modal::Kind kind,
                            std::function<std::optional<int>(const modal::Event&)> handler) {
    m_handlers.emplace_back(kind, std::move(handler));
}

std::optional<int> ModalRecorder::Handle(const modal::Event& e) {
    m_events.push_back(e);
    // Entries of other kinds are skipped and stay queued, so a box can take the second entry while
    // a dialog's waits in front.
    for (auto it = m_answers.begin(); it != m_answers.end(); ++it)
        if (it->first == e.kind) {
            int answer = it->second;
            m_answers.erase(it);
            return answer;
        }
    // The newest handler first; one that lets the modal run passes it on.
    for (auto it = m_handlers.rbegin(); it != m_handlers.rend(); ++it)
        if (it->first == e.kind)
            if (auto answer = it->second(e)) return answer;
    switch (e.kind) {
        case modal::Kind::MessageBox:
            return modal::DefaultAnswer(e.style);
        case modal::Kind::PopupMenu:
        case modal::Kind::FileDialog:
            return 0;
        default:
            return std::nullopt;
    }
}

std::vector<modal::Event> ModalRecorder::boxes() const {
    std::vector<modal::Event> out;
    for (const auto& e : m_events)
        if (e.kind == modal::Kind::MessageBox) out.push_back(e);
    return out;
}

std::vector<std::string> ModalRecorder::boxTexts() const {
    std::vector<std::string> out;
    for (const auto& e : boxes()) out.push_back(e.caption + ": " + e.text);
    return out;
}
