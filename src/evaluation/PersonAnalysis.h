#pragma once

#include "evaluation/EnergyInputs.h"

#include <QString>

namespace yw
{

// The three texts of the person analysis on "能量评估", for the labels 此人能量级别标签, 目前交往受益标签 and
// 交往建议内容标签.
struct PersonAnalysis {
    QString energy;  // "此人能量：强人3250"
    QString benefit; // "交往受益：12.3%", "交往受益：有益", "交往受益：无害", "交往受益：有害"
    QString advice;  // base advice followed by the warnings, "积极交往，谨防其债务风险。"

    bool operator==(const PersonAnalysis &) const = default;
};

// The analysis of a person's stored levels against the user's own levels and intention. A person with any level
// not evaluated gets the bare labels and the request to finish the evaluation.
PersonAnalysis analysePerson(const PersonLevels &person, const MyLevels &me);

// Parts of the analysis, for the labels and for checking them one by one.
QString energyClass(int personEnergy); // "超人", "强人", "能人", "常人", "弱势"; empty below 1
QString baseAdvice(const PersonLevels &person, const MyLevels &me);
QString warningText(const PersonLevels &person, int myEnergy);

} // namespace yw
