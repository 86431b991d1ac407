#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the demonstration need, skipping
# those already installed. Sourced by the other scripts; runs as root on Debian 12.
vtdic_packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libopenjp2-7-dev libssl-dev
  dcmtk dicom3tools libgdcm-tools python3-pydicom python3-numpy
  libjpeg-tools libopenjp2-tools clang libclang-rt-14-dev time
  python3-pil # pydicom decodes JPEG frames through Pillow in the decoding checks
  libjpeg-turbo-progs # djpeg decodes the lossy streams the decoding checks compare with
  locales # a comma-decimal locale made by the data set tests
  pvrg-jpeg
  libsqlite3-dev # the index of vtdic serve's query and retrieve
  tshark # decodes our A-ASSOCIATE PDUs in the network tests (text2pcap comes with it)
  sox # makes and decodes the WAVE files of the waveform tests (soxi comes with it)
)

vtdic_install_deps() {
  local missing=()
  local pkg
  for pkg in "${vtdic_packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # tshark's package asks whether non-root users may capture; answer no beforehand.
  echo 'wireshark-common wireshark-common/install-setuid boolean false' | debconf-set-selections
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
