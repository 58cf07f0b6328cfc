package quvora;

// A host activity without any of the native library's methods.
public class BareActivity {
    public static String lastCall = "";
}
