# Install rules for the desktop entry, icons and metainfo, and the .deb package.
