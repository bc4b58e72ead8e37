// The stand-in browser's page: its text shown as a QLabel shows plain text,
// laid out once rather than at every paint, as a browser keeps a page it
// rendered. Whatever QLabel would show otherwise (rich text, pictures, a
// frame, mnemonics, selectable or disabled text) it shows as a QLabel.
#ifndef HOST_QTKIT_PAGE_LABEL_H_
#define HOST_QTKIT_PAGE_LABEL_H_

#include <QLabel>

namespace host {
namespace qtkit {

class PageLabel : public QLabel {
 public:
  explicit PageLabel(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // True when QLabel paints the text alone and plainly, with drawText.
  bool PaintsPlainText() const;
};

}  // namespace qtkit
}  // namespace host

#endif  // HOST_QTKIT_PAGE_LABEL_H_
