// What the browser draws itself: the icons of the drive selector and the folder list, and
// the lines of both lists (fixed height, indent, text that may reach below a short line).
#pragma once

#include "ui/browser/DriveMapping.h"

#include <QIcon>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <array>
#include <cstddef>

enum class TFolderLineKind { flOpen, flCurrent, flClosed };

// Item data of the selector's entries and the folder list's lines.
namespace BrowserRole {
inline constexpr int Path = Qt::UserRole;       // folder that a line opens; root path of a drive
inline constexpr int Kind = Qt::UserRole + 1;   // TFolderLineKind of a line; TDriveType of a drive
inline constexpr int Level = Qt::UserRole + 2;  // indent steps of a line
inline constexpr int Native = Qt::UserRole + 3; // Path as the file system's bytes (QByteArray)
} // namespace BrowserRole

// The 16 x 16 icons, drawn for a device pixel ratio: ratio 2 gives 32 x 32 pixels.
QPixmap FolderPixmap(TFolderLineKind kind, qreal ratio);
QPixmap DrivePixmap(TDriveType type, qreal ratio);

// One icon per kind, drawn anew when the screen's pixel ratio is not the one they were
// drawn for.
template <typename Kind, std::size_t Count> class TIconSet {
public:
  using TDraw = QPixmap (*)(Kind, qreal);
  explicit TIconSet(TDraw draw) : Draw(draw) {}
  // True when the icons were drawn anew.
  bool Refresh(qreal ratio) {
    if (ratio == Ratio)
      return false;
    Ratio = ratio;
    for (std::size_t i = 0; i < Count; ++i)
      Icons[i] = QIcon(Draw(static_cast<Kind>(i), ratio));
    return true;
  }
  const QIcon &operator[](Kind kind) const { return Icons[static_cast<std::size_t>(kind)]; }

private:
  TDraw Draw;
  qreal Ratio = 0;
  std::array<QIcon, Count> Icons;
};

// Fixed line height, and the indent of the folder list's lines. The text keeps the
// style's place unless the font is taller than the line: then it moves up just enough for
// its descent (underscores, the tails of g, j, p, q, y) to stay inside the line.
// With a limit for where names start (the folder list's), a folder deep enough for its
// name to start beyond it keeps the indent of the deepest level within it, and so do the
// path lines below that; subfolders stay one step further in than their folder, so the
// current folder and its subfolders read whole at any depth.
class TLineDelegate : public QStyledItemDelegate {
public:
  // nameStartLimit: 0 for none, else the furthest a name starts from the line's left edge.
  TLineDelegate(int lineHeight, int nameStartLimit, QObject *parent)
      : QStyledItemDelegate(parent), LineHeight(lineHeight), NameStartLimit(nameStartLimit) {}

  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;

private:
  int IndentOf(const QStyleOptionViewItem &option, const QModelIndex &index) const;
  int LineHeight;
  int NameStartLimit;
};
