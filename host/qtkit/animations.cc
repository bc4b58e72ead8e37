#include <QAbstractAnimation>
#include <QList>
#include <QObject>
#include <QPointer>

#include "host/qtkit/qtkit_control.h"

namespace host {
namespace qtkit {

int FinishAnimations(QObject* root) {
  if (!root) return 0;
  // Only top-level animations: a group ends its own members. Guarded,
  // because a finished handler may delete other animations.
  QList<QPointer<QAbstractAnimation>> running;
  for (QAbstractAnimation* a : root->findChildren<QAbstractAnimation*>()) {
    if (!a->group() && a->state() == QAbstractAnimation::Running)
      running.append(a);
  }
  int finished = 0;
  for (const QPointer<QAbstractAnimation>& a : running) {
    if (!a || a->state() != QAbstractAnimation::Running) continue;
    const int total = a->totalDuration();
    if (total >= 0) a->setCurrentTime(total);
    if (a && a->state() != QAbstractAnimation::Stopped) a->stop();
    ++finished;
  }
  return finished;
}

}  // namespace qtkit
}  // namespace host
