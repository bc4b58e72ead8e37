/*
 * Builders append nodes to whichever view the innermost BuildScope makes current, then build their
 * nested content inside a new scope on the node just added, so nesting of calls becomes nesting of
 * views. Outside a build, Scope<View>::Current() is null and every builder except the widget entry
 * point emits nothing. KLValue arguments hand over their observables, which are stored as node
 * properties under fixed names that the painter reads back. The widget entry point is the one that
 * starts from the context's host node; after its content is built it settles the tree's
 * conditionals.
 */
#include "klui/builders.h"

#include <memory>
#include <utility>

#include "host/klui/build_scope.h"
#include "host/klui/button_view.h"
#include "host/klui/conditional_view.h"

namespace {

using klui::View;
using klui::ViewKind;

// Adds the node to the view being built; null outside a build, and the
// node is dropped.
template <class Node>
Node* Emit(std::unique_ptr<Node> node) {
  // The innermost scope's view is the parent; with none, the node is destroyed when the unique_ptr
  // leaves this function.
  View* parent = klui::Scope<View>::Current();
  if (!parent) return nullptr;
  // Taken before the move, and still valid afterwards because the parent now owns the node.
  Node* raw = node.get();
  parent->AppendChild(std::move(node));
  return raw;
}

// The node already knows its parent when it is built, and gets the modifier before it is appended.
View* EmitView(ViewKind kind, klui::ModifierBase&& modifier) {
  View* parent = klui::Scope<View>::Current();
  if (!parent) return nullptr;
  auto node = std::make_unique<View>(kind, parent);
  node->TakeModifier(std::move(modifier));
  return Emit(std::move(node));
}

// A null node (nothing emitted) or empty content builds nothing; the scope makes the node current
// for every builder content calls, and leaves the build when content returns.
void BuildContent(View* node, const std::function<void()>& content) {
  if (!node || !content) return;
  klui::BuildScope scope(node);
  content();
}

// The conditional owns both branch functions and the condition's observable; which branch is shown
// is decided by the node, not here.
void EmitConditional(klui::ConditionalViewModifier placement, KLValue<bool> condition,
                     std::function<void()> then_content, std::function<void()> else_content) {
  View* parent = klui::Scope<View>::Current();
  if (!parent) return;
  auto node = std::make_unique<klui::ConditionalView>(parent, condition.TakeObservable(),
                                                      std::move(then_content),
                                                      std::move(else_content));
  node->TakeModifier(std::move(placement));
  klui::ConditionalView* raw = Emit(std::move(node));
  // The initial branch is built only once the node is owned by the tree, so it emits under the
  // conditional's own place.
  if (raw) raw->Update();
}

}  // namespace

// Does not depend on a current scope: the widget node is appended to the context's host node and
// carries the context's view model, which the BuildScope then exposes to the content.
void KLStatefulExtensionWidget(const klui::WidgetContext& context, std::function<void()> content,
                               KLEnvironmentObject) {
  View* host_node = context.host_node();
  if (!host_node) return;
  auto widget = std::make_unique<View>(ViewKind::kWidget, host_node);
  widget->SetViewModel(context.view_model());
  View* raw = host_node->AppendChild(std::move(widget));
  BuildContent(raw, content);
  // Runs after BuildContent has left its scope; SettleConditionals does nothing while the tree is
  // still counted in an outer build, so only the outermost widget settles.
  klui::SettleConditionals(host_node->root());
}

// Single branch with default placement; an empty else branch means nothing is shown when the
// condition is false.
void KLIf(KLValue<bool> condition, std::function<void()> content,
          KLEnvironmentObject) {
  EmitConditional(klui::ConditionalViewModifier(), std::move(condition), std::move(content),
                  nullptr);
}

void KLIf(klui::ConditionalViewModifier placement, KLValue<bool> condition,
          std::function<void()> content, KLEnvironmentObject) {
  EmitConditional(std::move(placement), std::move(condition), std::move(content), nullptr);
}

void KLIf(klui::ConditionalViewModifier placement, KLValue<bool> condition,
          std::function<void()> then_content, std::function<void()> else_content,
          KLEnvironmentObject) {
  EmitConditional(std::move(placement), std::move(condition), std::move(then_content),
                  std::move(else_content));
}

// The painter skips this node and its whole subtree while "visible" is false.
void KLVisibility(KLValue<bool> visible, std::function<void()> content,
                  KLEnvironmentObject) {
  View* node = EmitView(ViewKind::kVisibility, klui::ModifierBase());
  if (!node) return;
  node->SetProperty("visible", visible.TakeObservable(), /*notify=*/true);
  BuildContent(node, content);
}

void KLBox(klui::BoxModifier modifier, std::function<void()>&& content,
           KLEnvironmentObject) {
  BuildContent(EmitView(ViewKind::kBox, std::move(modifier)), content);
}

// Both layout values are stored before the children are built.
void KLRow(KLValue<klui::Arrangement> arrangement,
           KLValue<klui::Alignment::Vertical> vertical_alignment, klui::RowModifier modifier,
           std::function<void()> content, KLEnvironmentObject) {
  View* node = EmitView(ViewKind::kRow, std::move(modifier));
  if (!node) return;
  node->SetProperty("arrangement", arrangement.TakeObservable(), /*notify=*/true);
  node->SetProperty("vertical_alignment", vertical_alignment.TakeObservable(), /*notify=*/true);
  BuildContent(node, content);
}

void KLColumn(klui::ColumnModifier&& modifier, std::function<void()> content,
              KLEnvironmentObject) {
  BuildContent(EmitView(ViewKind::kColumn, std::move(modifier)), content);
}

void KLText(KLValue<std::string> text, klui::TextModifier modifier, KLEnvironmentObject) {
  View* node = EmitView(ViewKind::kText, std::move(modifier));
  if (node) node->SetProperty("text", text.TakeObservable(), /*notify=*/true);
}

void KLSpacer(klui::SpacerModifier modifier, KLEnvironmentObject) {
  EmitView(ViewKind::kSpacer, std::move(modifier));
}

void KLImage(KLValue<klui::Drawable> drawable, klui::ImageModifier&& modifier,
             KLEnvironmentObject) {
  View* node = EmitView(ViewKind::kImage, std::move(modifier));
  if (node) node->SetProperty("drawable", drawable.TakeObservable(), /*notify=*/true);
}

// If a null interaction source is passed, ButtonView creates its own; the button is emitted even
// without content.
void KLButton(klui::InteractionViewModifier modifier,
              std::function<void(KLValue<klui::ButtonState>)> content,
              std::function<void(klui::View*)> on_click,
              std::shared_ptr<klui::MutableInteractionSource> interaction_source,
              KLEnvironmentObject) {
  View* parent = klui::Scope<View>::Current();
  if (!parent) return;
  auto node = std::make_unique<klui::ButtonView>(parent, std::move(on_click),
                                                 std::move(interaction_source));
  node->TakeModifier(std::move(modifier));
  klui::ButtonView* button = Emit(std::move(node));
  if (!button || !content) return;
  klui::BuildScope scope(button);
  // Content is built inside the button's scope and receives the source's state observable, so it
  // can follow the button's interaction state.
  content(KLValue<klui::ButtonState>(button->interaction_source()->state_observable()));
}

namespace klui {
namespace component {

// The painter draws the url's picture and falls back to the placeholder's source while the url's
// picture is not available.
void Image(KLValue<std::string> url, ImageModifier modifier, KLValue<Drawable> placeholder) {
  View* node = EmitView(ViewKind::kComponentImage, std::move(modifier));
  if (!node) return;
  node->SetProperty("url", url.TakeObservable(), /*notify=*/true);
  node->SetProperty("placeholder", placeholder.TakeObservable(), /*notify=*/true);
}

}  // namespace component
}  // namespace klui
