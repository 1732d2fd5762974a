#pragma once

// Registers the appointment book (TfrmAppointment) with the screen registry.
void registerAppointmentScreens();
