#pragma once

#include <QString>

namespace kivo {

// Why a file cannot be written at a path, in plain words that can follow "because": "the folder
// /home/ann/Programs does not exist". Empty when nothing that can be seen beforehand stands in
// the way.
QString whyNotWritable(const QString& path);

// Copies source to target, replacing a file there. Empty on success, otherwise the reason in
// the words of whyNotWritable ("the file … does not exist", "the disk holding … is full").
QString copyReplacingFile(const QString& source, const QString& target);

// A message and its reason joined the way every failure message of the builder says why:
// "The program could not be saved to /x/tip.exe: the folder /x does not exist."
QString withReason(const QString& message, const QString& reason);

} // namespace kivo
