// The inspector beside the plan of `tarvik-scene edit`: the selection's numbers, or the start's,
// as fields the author reads and types into, in the file's units.
//
// Shows what the editing session's Inspection() gives, group by group, and hands a typed field
// back through onField; knows nothing of the file.
#pragma once

#include <QDockWidget>
#include <functional>
#include <vector>

#include "library/EditSession.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;

class TInspector : public QDockWidget {
  public:
    explicit TInspector(QWidget* parent = nullptr);

    // Shows the inspection; a field the author is typing in keeps his text.
    void Show(const TInspection& inspection);

    // A field typed (Enter or leaving it with a changed number), by its place in the fields.
    std::function<void(std::size_t field, double value)> onField;
    // Enter in a field: the keys go back to the plan.
    std::function<void()> onReturn;

  private:
    void Lay(const TInspection& inspection);
    void Typed(std::size_t field);

    QWidget* body_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QLabel* title_ = nullptr;
    // One editor per field: a line for a number, a box for a face.
    std::vector<QLineEdit*> lines_;
    std::vector<QCheckBox*> boxes_;
    std::vector<TInspectorField> shown_;
};
