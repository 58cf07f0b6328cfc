package quvora;

// A stand-in for the host activity: every static method the native library
// calls, recording what it got.
public class QuvoraActivity {
    public static String lastCall = "";
    public static int destroyCount = 0;

    public static void destroyApp() { destroyCount++; lastCall = "destroyApp"; }
    public static void destroyApp(String text) { destroyCount++; lastCall = "destroyApp:" + text; }
    public static void openWebBrowser(String url) { lastCall = "openWebBrowser:" + url; }
    public static void startQuvoraWebActivity(String url) { lastCall = "startQuvoraWebActivity:" + url; }
    public static String getPhonenumber() { return "15912345678"; }
    public static String getIMEI() { return "460021234567890"; }
    public static String getUseragent() { return "5860/Coolpad"; }
}
