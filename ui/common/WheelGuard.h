// Keeps the mouse wheel from changing a value on a scrolling page: a combo box, spin box or
// slider that passes under a still pointer while the page scrolls would otherwise take the
// remaining wheel turns and change the design without a word. A guarded control takes the
// wheel only while it has the keyboard focus; otherwise the turn goes on to the page.
#pragma once

class QWidget;

// Guards one control: it takes the focus by click or Tab only (not by the wheel), and a wheel
// turn over it scrolls the page unless it has the focus.
void GuardWheel(QWidget *control);

// Guards every combo box, spin box and slider (not scroll bar) inside `page`.
void GuardWheelWithin(QWidget *page);
