#include "settings/settings_overrides.h"

namespace {

void Take(const std::optional<WORD>& given, INT16* field) {
    if (given) *field = static_cast<INT16>(*given);
}

} // namespace

void ApplySaverSettingsOverrides(const SaverSettingsOverrideRecord& o, SaverSettingsRecord* s) {
    if (!s) return;
    Take(o.Beziers, &s->Beziers);
    Take(o.Symetry, &s->Symetry);
    Take(o.TailLength, &s->TailLength);
    Take(o.PenWidth, &s->PenWidth);
    Take(o.Tweak, &s->Tweak);
    Take(o.Effect, &s->Effect);
    Take(o.Shifted, &s->Shifted);
}
