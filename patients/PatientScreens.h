#pragma once

// Registers the patient file (TfrmPatientCard), the search window (TfrmPatSearch), the
// documents library (TfrmAddDoc), the camera (TfrmCamera) and the appointment book
// (TfrmAppointment) with the screen registry. Call once at start-up, after the data module exists
// and before the main window creates the patient file.
void registerPatientScreens();
