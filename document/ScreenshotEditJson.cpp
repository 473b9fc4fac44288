/*
 * Encodes edits, annotations and cuts as JSON and decodes them back. Each union is written as an
 * object with one key, the case name, whose value is the payload object. Writing picks the case
 * name by variant index and the payload through the `payloadToJson` overloads via `std::visit`.
 * Reading finds the case index with `unionCase` and calls the decoder at that index, so name
 * tables, variant order and decoder arrays must agree. Every reader of one decode shares a single
 * failure record, which `decode` turns into the result.
 */
#include "ScreenshotEditJson.h"

#include "JsonReader.h"
#include "JsonWriter.h"
#include "Overloaded.h"

namespace Ferrowind {

namespace {

/// No part holds anywhere near this many edits; a longer list is corrupt data.
constexpr qsizetype mostEdits = 100'000;

// The key for a payload that is a single unnamed value (crop, mask and redact rectangles, an
// annotation, a cut), so every payload is still an object.
const QString unlabelled = QStringLiteral("_0");

QJsonObject unionObject(const char* caseName, const QJsonObject& payload) {
    // For example, a crop is written as {"crop": {"_0": rect}}.
    return QJsonObject{{QLatin1String(caseName), payload}};
}

QJsonObject unlabelledPayload(const QJsonValue& value) {
    return QJsonObject{{unlabelled, value}};
}

// Writing.

QJsonObject styleToJson(const ArrowStyle& style) {
    // Enumerations are written as their names from the tables, and the readers look them up by the
    // same tables.
    return {{"color", nameText(annotationColorNames, style.color)},
            {"width", style.width},
            {"outline", style.outline}};
}

QJsonObject styleToJson(const StepStyle& style) {
    return {{"color", nameText(annotationColorNames, style.color)}, {"size", style.size}};
}

QJsonObject styleToJson(const TextStyle& style) {
    return {{"color", nameText(annotationColorNames, style.color)},
            {"size", style.size},
            {"background", nameText(textBackgroundNames, style.background)},
            {"preset", nameText(textPresetNames, style.preset)}};
}

QJsonObject payloadToJson(const ScreenshotAnnotation::Arrow& arrow) {
    QJsonObject payload{{"from", pointToJson(arrow.from)},
                        {"to", pointToJson(arrow.to)},
                        {"style", styleToJson(arrow.style)}};
    // The bend is written only when present; the reader uses `optionalPoint` for it.
    if (arrow.bend) {
        payload.insert("bend", pointToJson(*arrow.bend));
    }
    return payload;
}

QJsonObject payloadToJson(const ScreenshotAnnotation::Step& step) {
    QJsonObject payload{{"at", pointToJson(step.at)},
                        {"number", step.number},
                        {"note", step.note},
                        {"style", styleToJson(step.style)}};
    // The series is written only when present, like the arrow's bend.
    if (step.series) {
        payload.insert("series", uuidToJson(*step.series));
    }
    return payload;
}

QJsonObject payloadToJson(const ScreenshotAnnotation::Text& text) {
    QJsonObject payload{
        {"frame", rectToJson(text.frame)}, {"value", text.value}, {"style", styleToJson(text.style)}};
    if (text.pointer) {
        payload.insert("pointer", pointToJson(*text.pointer));
    }
    return payload;
}

QJsonObject payloadToJson(const ScreenshotAnnotation::Redact& redact) {
    return unlabelledPayload(rectToJson(redact.rect));
}

QJsonObject payloadToJson(const ScreenshotEdit::Crop& crop) {
    return unlabelledPayload(rectToJson(crop.rect));
}

QJsonObject payloadToJson(const ScreenshotEdit::Arrow& arrow) {
    return {{"from", pointToJson(arrow.from)}, {"to", pointToJson(arrow.to)}};
}

QJsonObject payloadToJson(const ScreenshotEdit::Step& step) {
    return {{"at", pointToJson(step.at)}, {"number", step.number}};
}

QJsonObject payloadToJson(const ScreenshotEdit::Text& text) {
    return {{"at", pointToJson(text.at)}, {"value", text.value}};
}

QJsonObject payloadToJson(const ScreenshotEdit::Mask& mask) {
    return unlabelledPayload(rectToJson(mask.rect));
}

QJsonObject payloadToJson(const ScreenshotEdit::Annotation& annotation) {
    // The nesting is {"annotation": {"_0": {"id": …, "kind": {case: payload}}}}.
    return unlabelledPayload(toJson(annotation.annotation));
}

QJsonObject payloadToJson(const ScreenshotEdit::Cut& cut) {
    return unlabelledPayload(toJson(cut.cut));
}

// Reading. Each reader follows its writer above; the decoders of a union are listed in its case order.

ArrowStyle readArrowStyle(JsonReader reader) {
    // The values are brace-initialised in the member order of `ArrowStyle`. Braced lists evaluate
    // left to right, so fields are read, and failures recorded, in that order.
    return {reader.enumeration(u"color", annotationColorNames), reader.number(u"width"),
            reader.boolean(u"outline")};
}

StepStyle readStepStyle(JsonReader reader) {
    return {reader.enumeration(u"color", annotationColorNames), reader.number(u"size")};
}

TextStyle readTextStyle(JsonReader reader) {
    return {reader.enumeration(u"color", annotationColorNames), reader.number(u"size"),
            reader.enumeration(u"background", textBackgroundNames),
            reader.enumeration(u"preset", textPresetNames)};
}

ScreenshotCut readCut(JsonReader reader) {
    return {reader.enumeration(u"axis", screenshotCutAxisNames), reader.number(u"start"),
            reader.number(u"end")};
}

using KindValue = decltype(ScreenshotAnnotation::Kind::value);
using KindDecoder = KindValue (*)(JsonReader&);

// The decoder at index i builds variant case i of the annotation kind: arrow, step, text, redact.
// It must stay in the order of `annotationKindNames`.
constexpr std::array<KindDecoder, std::variant_size_v<KindValue>> kindDecoders{
    [](JsonReader& payload) -> KindValue {
        return ScreenshotAnnotation::Arrow{payload.point(u"from"), payload.point(u"to"),
                                           payload.optionalPoint(u"bend"),
                                           readArrowStyle(payload.object(u"style"))};
    },
    [](JsonReader& payload) -> KindValue {
        // The arguments follow the member order of `Step` (at, number, series, note, style). This
        // is not the written key order, which does not matter for reading by key.
        return ScreenshotAnnotation::Step{payload.point(u"at"), payload.integer(u"number"),
                                          payload.optionalUuid(u"series"), payload.string(u"note"),
                                          readStepStyle(payload.object(u"style"))};
    },
    [](JsonReader& payload) -> KindValue {
        return ScreenshotAnnotation::Text{payload.rect(u"frame"), payload.string(u"value"),
                                          readTextStyle(payload.object(u"style")),
                                          payload.optionalPoint(u"pointer")};
    },
    [](JsonReader& payload) -> KindValue { return ScreenshotAnnotation::Redact{payload.rect(unlabelled)}; },
};

ScreenshotAnnotation readAnnotation(JsonReader reader) {
    ScreenshotAnnotation annotation;
    // The id is read before the kind. When no case is found, the kind keeps its default value.
    annotation.id = reader.uuid(u"id");
    JsonReader kind = reader.object(u"kind");
    if (const std::optional<std::size_t> index = kind.unionCase(annotationKindNames)) {
        JsonReader payload = kind.object(QString::fromLatin1(annotationKindNames[*index]));
        annotation.kind.value = kindDecoders[*index](payload);
    }
    return annotation;
}

using EditValue = decltype(ScreenshotEdit::value);
using EditDecoder = EditValue (*)(JsonReader&);

// The decoders follow the variant and `screenshotEditCaseNames`: crop, arrow, step, text, mask,
// annotation, cut. The readers for legacy and current cases both stay in place.
constexpr std::array<EditDecoder, std::variant_size_v<EditValue>> editDecoders{
    [](JsonReader& payload) -> EditValue { return ScreenshotEdit::Crop{payload.rect(unlabelled)}; },
    [](JsonReader& payload) -> EditValue {
        return ScreenshotEdit::Arrow{payload.point(u"from"), payload.point(u"to")};
    },
    [](JsonReader& payload) -> EditValue {
        return ScreenshotEdit::Step{payload.point(u"at"), payload.integer(u"number")};
    },
    [](JsonReader& payload) -> EditValue {
        return ScreenshotEdit::Text{payload.point(u"at"), payload.string(u"value")};
    },
    [](JsonReader& payload) -> EditValue { return ScreenshotEdit::Mask{payload.rect(unlabelled)}; },
    [](JsonReader& payload) -> EditValue {
        // The nested annotation is read through a child reader of "_0", so its failures carry the
        // deeper path.
        return ScreenshotEdit::Annotation{readAnnotation(payload.object(unlabelled))};
    },
    [](JsonReader& payload) -> EditValue { return ScreenshotEdit::Cut{readCut(payload.object(unlabelled))}; },
};

ScreenshotEdit readEdit(JsonReader reader) {
    ScreenshotEdit edit;
    // With no recognised case, the edit keeps its default-constructed value.
    if (const std::optional<std::size_t> index = reader.unionCase(screenshotEditCaseNames)) {
        JsonReader payload = reader.object(QString::fromLatin1(screenshotEditCaseNames[*index]));
        edit.value = editDecoders[*index](payload);
    }
    return edit;
}

/// Runs `read` over the value with a fresh failure record and returns its result or the first failure.
template <typename T, typename Read>
Expected<T, DecodeFailure> decode(const QJsonValue& value, const QString& path, Read read) {
    std::optional<DecodeFailure> failure;
    // The result is always built, even after a failure is recorded. It is discarded when `failure`
    // is set.
    T result = read(JsonReader(value, path, failure));
    if (failure) {
        return unexpected(*failure);
    }
    return result;
}

} // namespace

QJsonObject toJson(const ScreenshotEdit& edit) {
    // The case name is looked up by variant index, which is why the name array must keep variant
    // order.
    return unionObject(screenshotEditCaseNames[edit.value.index()],
                       std::visit([](const auto& payload) { return payloadToJson(payload); }, edit.value));
}

QJsonObject toJson(const ScreenshotAnnotation& annotation) {
    const QJsonObject kind = unionObject(
        annotationKindNames[annotation.kind.value.index()],
        std::visit([](const auto& payload) { return payloadToJson(payload); }, annotation.kind.value));
    // Written as {"id": uuid, "kind": {case: payload}}.
    return {{"id", uuidToJson(annotation.id)}, {"kind", kind}};
}

QJsonObject toJson(const ScreenshotCut& cut) {
    // The axis is written by name; `start` and `end` are kept as written, in either order.
    return {{"axis", nameText(screenshotCutAxisNames, cut.axis)}, {"start", cut.start}, {"end", cut.end}};
}

QJsonArray toJson(const std::vector<ScreenshotEdit>& edits) {
    QJsonArray array;
    for (const ScreenshotEdit& edit : edits) {
        array.append(toJson(edit));
    }
    return array;
}

Expected<ScreenshotEdit, DecodeFailure> screenshotEditFromJson(const QJsonValue& value) {
    // A single edit reports failures under the root path "edit".
    return decode<ScreenshotEdit>(value, QStringLiteral("edit"), readEdit);
}

Expected<ScreenshotAnnotation, DecodeFailure> screenshotAnnotationFromJson(const QJsonValue& value) {
    return decode<ScreenshotAnnotation>(value, QStringLiteral("annotation"), readAnnotation);
}

Expected<ScreenshotCut, DecodeFailure> screenshotCutFromJson(const QJsonValue& value) {
    return decode<ScreenshotCut>(value, QStringLiteral("cut"), readCut);
}

Expected<std::vector<ScreenshotEdit>, DecodeFailure> screenshotEditsFromJson(const QJsonValue& value) {
    if (!value.isArray()) {
        return unexpected(DecodeFailure{QStringLiteral("edits"), QStringLiteral("expected an array")});
    }
    const QJsonArray array = value.toArray();
    // The length is checked before `reserve`, so an oversized array allocates nothing. 100000
    // edits are accepted and 100001 are rejected.
    if (array.size() > mostEdits) {
        return unexpected(
            DecodeFailure{QStringLiteral("edits"), QStringLiteral("more than %1 edits").arg(mostEdits)});
    }
    std::vector<ScreenshotEdit> edits;
    edits.reserve(array.size());
    for (qsizetype index = 0; index < array.size(); ++index) {
        // Each element is decoded with its own failure record under its own path, e.g. "edits[4]",
        // and the first bad element ends reading.
        const QString path = QStringLiteral("edits[%1]").arg(index);
        Expected<ScreenshotEdit, DecodeFailure> edit = decode<ScreenshotEdit>(array[index], path, readEdit);
        if (!edit) {
            return unexpected(edit.error());
        }
        edits.push_back(std::move(edit).value());
    }
    return edits;
}

} // namespace Ferrowind
