// The Location manager's one way of dealing with a database failure: a German line naming the
// status code and the file, and the end of the program.
#pragma once

namespace shdial {

// Takes the database status; returns when it was 0. Otherwise writes "Es trat der
// Laufzeitfehler N in der Datei F auf! " at column 1, row 24 in the current colours and ends
// the program with exit code 1, the line left in view.
void ReportDbError();

}  // namespace shdial
