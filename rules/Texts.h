// Texts a player reads that the rules decide. The rules keep them in English; the screens show each
// through the translations under the context "rules", where the translators' tools find them by this mark.
#pragma once

// Marks text as a message in context; it stays the English text it is.
#define GALLOPIX_TRANSLATE_NOOP(context, text) text
