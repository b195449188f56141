// States of a window that only the X window manager knows and the toolkit
// sets only with its own modality: a modal window is marked modal, so the
// window manager gives the focus to it when its owner is clicked.
#pragma once

class QWidget;

namespace win {

// Marks the window modal for its transient owner: its state before it is
// mapped, a request to the window manager after; nothing on other platforms.
void MarkModal(QWidget* window);

}  // namespace win
