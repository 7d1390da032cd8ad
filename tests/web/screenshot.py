#!/usr/bin/env python3
"""Saves a picture of the viewer with the sample program's two frames open, the first
frame selected and one of its lines lighting up its bytes.

Usage (after tools/test-web.sh has built the page and the captures):
  NETSIFT_WEB_SITE=... NETSIFT_WEB_CAPTURES=... screenshot.py OUTPUT.png [LINE]
"""
import sys

from selenium.webdriver.common.by import By

from viewer_support import StaticServer, open_viewer, start_browser, wait_for


def main():
    output = sys.argv[1]
    prefix = sys.argv[2] if len(sys.argv) > 2 else "TCP   Flags"
    server = StaticServer()
    driver = start_browser(1280, 720)
    try:
        open_viewer(driver, server, "capture=../captures/samples.pcap&frame=1")
        wait_for(driver, lambda d: d.find_elements(By.CSS_SELECTOR, "#lines .line"), "the lines of frame 1")
        for line in driver.find_elements(By.CSS_SELECTOR, "#lines .line"):
            if line.get_attribute("textContent").startswith(prefix):
                driver.execute_script("arguments[0].scrollIntoView({block: 'center'});", line)
                line.click()
                break
        else:
            sys.exit("screenshot: no line starts with %r" % prefix)
        driver.save_screenshot(output)
    finally:
        driver.quit()
        server.stop()


if __name__ == "__main__":
    main()
