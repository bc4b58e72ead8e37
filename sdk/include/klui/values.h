// Every value type of the declarative library with its encoding, and the
// typed values over them.
#ifndef KLUI_VALUES_H_
#define KLUI_VALUES_H_

#include "klui/background.h"
#include "klui/color.h"
#include "klui/dimension.h"
#include "klui/drawable.h"
#include "klui/interaction_values.h"
#include "klui/kl_value.h"
#include "klui/layout_values.h"
#include "klui/render_layer_properties.h"
#include "klui/shape.h"
#include "klui/text_values.h"

#endif  // KLUI_VALUES_H_
