// What the window program takes from the desktop and gives back to it: the application
// title, the plain message box and the general error report, and the decimal separator of
// the user's regional settings.
#pragma once

#include "run/UserMessages.h"

#include <QString>

#include <string>

class QLocale;
class QWidget;

// The title by the program file's name: no folder, cut at the first ".", every character
// after the first in lower case ("/opt/QUORVEL.EXE" gives "Quorvel").
QString ApplicationTitle(const QString &programFile);
// The title of this process, as set by InitApplication.
QString ApplicationTitle();

// Start-up of the application object: title (the caption of both boxes and the name the
// window system knows the program by), icon, window fonts, and the decimal separator, which
// is read again whenever the system announces a change of its regional settings.
void InitApplication();

// The separator that the core uses for a locale's decimal point (see the core's rule). The
// texts go to the core as bytes, so a non-ASCII point cannot be matched and falls back too.
char DecimalSeparatorFor(const QLocale &locale);
void ReadDecimalSeparator(); // from QLocale::system(), into the current separator
// The separator of the user's settings as last read: what the next run uses.
char CurrentDecimalSeparator();

// The frame of the program's dialogs: a caption bar with a close box only, no minimise or
// maximise box, a size the user cannot change.
inline constexpr Qt::WindowFlags DialogFrameFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// The width a window needs for the window manager to show `caption` whole in its caption
// bar, beside the icon and the buttons.
int CaptionBarWidth(const QString &caption);

// Plain message box: the text, no icon, one "OK", captioned with the application title and
// centred on the screen. Returns when the user has closed it.
void ShowPlainMessage(const QString &text, QWidget *owner);

// General error report: the fault's description with the full-stop rule, the error icon and
// one "OK", captioned with the application title.
void ShowGeneralError(const std::string &description, QWidget *owner);

// The stages' messages in the plain message box.
class QtUserMessages : public UserMessages {
public:
  explicit QtUserMessages(QWidget *owner) : Owner(owner) {}
  void show(const std::string &text) override;

private:
  QWidget *Owner;
};
