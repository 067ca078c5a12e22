// The launcher's windows and dialogs: see the folder's README.
